// The web remote of a run without a window steers what only the window could
// before: the sound source (listed from the real sound server, switched at
// once, kept as INPUT), the serial port (a real pseudo-terminal that the
// frames reach, stop at and reach again) and the DMX boxes (kept in
// setting.dat as the window keeps them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "integration/pseudo_terminal.h"
#include "integration/pulse_helpers.h"
#include "live_program.h"
#include "missing_tool.h"
#include "web_client.h"

namespace lumiglow {
namespace {

namespace fs = std::filesystem;
using namespace webtest;
using namespace std::chrono_literals;

// Places in a frame's states (kWebControls' order).
constexpr int kPortPlace = 29, kUniversePlace = 30, kStartPlace = 31, kSourcePlace = 33;

// The strings of the setup's array `name` (the test's names need no escapes).
std::vector<std::string> Strings(const std::string& setup, const std::string& name) {
  std::vector<std::string> found;
  std::size_t at = setup.find("\"" + name + "\":[");
  if (at == std::string::npos) return found;
  at += name.size() + 4;
  while (at < setup.size() && setup[at] == '"') {
    const std::size_t end = setup.find('"', at + 1);
    found.push_back(setup.substr(at + 1, end - at - 1));
    at = end + 1;
    if (setup[at] == ',') ++at;
  }
  return found;
}

int IndexNaming(const std::vector<std::string>& items, const std::string& part) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].find(part) != std::string::npos) return static_cast<int>(i);
  return -1;
}

int InputLevel(const std::string& frame) {
  const std::size_t at = frame.find("\"in\":");
  return at == std::string::npos ? -1 : std::atoi(frame.c_str() + at + 5);
}

// Reads messages until `done` holds for the newest setup and frame, or the
// tries run out; both stay the newest seen.
class Viewer {
 public:
  explicit Viewer(Connection& c) : c_(c) {}
  bool Until(const std::function<bool()>& done, int tries = 100) {
    for (int i = 0; i < tries; ++i) {
      if (done()) return true;
      const std::string message = c_.ReadFrame();
      (message.find("\"t\":\"s\"") != std::string::npos ? setup : frame) = message;
    }
    return done();
  }
  std::string setup, frame;

 private:
  Connection& c_;
};

TEST(WebHeadlessSteeringTest, ThePageChoosesTheSourceTheSerialPortAndDmxWithoutAWindow) {
  if (!testing::RunCommand("command -v pulseaudio >/dev/null"))
    LUMIGLOW_SKIP_WITHOUT_TOOL() << "pulseaudio is not installed";
  // Sound on "lamps" only; the run starts on the silent "quiet".
  testing::PrivatePulseServer server(
      {"module-null-sink sink_name=quiet sink_properties=device.description=QuietOut",
       "module-null-sink sink_name=lamps sink_properties=device.description=LampsOut"});
  if (!server.Start()) {
    server.Stop();
    ASSERT_TRUE(server.Start());
  }
  ASSERT_TRUE(server.Pactl("set-default-source quiet.monitor"));
  testing::TonePlayer tone("lamps", 440, 0.5, 60, server.Address());
  ASSERT_TRUE(tone.Playing());
  testing::PseudoTerminal pty;
  ASSERT_FALSE(pty.Path().empty());

  testing::TempFolder data;
  const fs::path dir = data.Path();
  std::ofstream(dir / "setting.dat", std::ios::binary) << "RS232 = " << pty.Path() << "\r\n";
  const int port = FreePort();
  {
    LiveProgram program(
        LUMIGLOW_BINARY, dir,
        {"--headless", "--data-dir", ".", "--input", "default", "--web", std::to_string(port)},
        {"PULSE_SERVER=" + server.Address(), "DBUS_SESSION_BUS_ADDRESS=disabled:"});
    const std::string url = program.WaitForUrl();
    ASSERT_FALSE(url.empty()) << program.Errors();
    Connection c(port);
    ASSERT_TRUE(OpenSocket(c, "/ws?token=" + TokenOf(url), "127.0.0.1:" + std::to_string(port)));
    Viewer viewer(c);

    // The page lists the server's sources; the silent default is heard.
    ASSERT_TRUE(viewer.Until([&] {
      return IndexNaming(Strings(viewer.setup, "sources"), "LampsOut") >= 0 &&
             StateInFrame(viewer.frame, kSourcePlace) != -999;
    })) << viewer.setup;
    EXPECT_EQ(InputLevel(viewer.frame), 0) << viewer.frame;
    const int lamps = IndexNaming(Strings(viewer.setup, "sources"), "LampsOut");
    ASSERT_TRUE(c.Send(Frame(1, "set 94 " + std::to_string(lamps))));
    EXPECT_TRUE(viewer.Until([&] {
      return StateInFrame(viewer.frame, kSourcePlace) == lamps && InputLevel(viewer.frame) > 1000;
    })) << viewer.frame;
    // The source line names what is heard now.
    EXPECT_TRUE(viewer.Until([&] {
      return viewer.setup.find("LampsOut") != std::string::npos &&
             viewer.setup.find("\"src\":\"") != std::string::npos;
    }));

    // The saved port was opened at start: its frames arrive; "no port" stops
    // them, and choosing the port again brings them back.
    EXPECT_GT(pty.CountFor(500ms), 0u);
    const std::vector<std::string> ports = Strings(viewer.setup, "ports");
    const int pty_item = IndexNaming(ports, pty.Path());
    ASSERT_GT(pty_item, 0) << viewer.setup;
    EXPECT_EQ(StateInFrame(viewer.frame, kPortPlace), pty_item);
    ASSERT_TRUE(c.Send(Frame(1, "set 91 0")));
    ASSERT_TRUE(viewer.Until([&] { return StateInFrame(viewer.frame, kPortPlace) == 0; }));
    pty.CountFor(300ms);  // what was under way
    EXPECT_EQ(pty.CountFor(500ms), 0u);
    ASSERT_TRUE(c.Send(Frame(1, "set 91 " + std::to_string(pty_item))));
    ASSERT_TRUE(viewer.Until([&] { return StateInFrame(viewer.frame, kPortPlace) == pty_item; }));
    EXPECT_GT(pty.CountFor(500ms), 0u);

    // The DMX boxes, as the window's; a value outside a box's range is dropped.
    ASSERT_TRUE(c.Send(Frame(1, "set 92 3")));
    ASSERT_TRUE(c.Send(Frame(1, "set 93 9999")));
    ASSERT_TRUE(c.Send(Frame(1, "set 93 495")));
    ASSERT_TRUE(c.Send(Frame(1, "set 93 496")));
    EXPECT_TRUE(viewer.Until([&] {
      return StateInFrame(viewer.frame, kUniversePlace) == 3 &&
             StateInFrame(viewer.frame, kStartPlace) == 495;
    })) << viewer.frame;
    EXPECT_EQ(program.Stop(), 0) << program.Errors();
  }
  EXPECT_EQ(SettingKey(dir / "setting.dat", "INPUT"), "pulse:lamps.monitor");
  EXPECT_EQ(SettingKey(dir / "setting.dat", "RS232"), pty.Path());
  EXPECT_EQ(SettingKey(dir / "setting.dat", "DMX_UNIVERSE"), "3");
  EXPECT_EQ(SettingKey(dir / "setting.dat", "DMX_START"), "495");
}

}  // namespace
}  // namespace lumiglow
