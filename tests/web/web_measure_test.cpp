// The "Measure" button from the web page of a run without a window, on a rig
// of a private sound server: the lamps hear `spk`, a loopback plays it into
// `room` 600 ms late, and the default input (the microphone) is room's monitor.
// The measured output delay is kept as OUT_DELAY_MS.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "integration/pulse_helpers.h"
#include "live_program.h"
#include "web_client.h"

namespace lumiglow {
namespace {

namespace fs = std::filesystem;
using namespace webtest;
using namespace std::chrono_literals;

TEST(WebMeasureTest, TheMeasureButtonKeepsTheSpeakersDelayLessTheLampsOwn) {
  if (!testing::RunCommand("command -v pulseaudio >/dev/null")) {
    if (std::getenv("CI")) FAIL() << "pulseaudio is not installed";
    GTEST_SKIP() << "pulseaudio is not installed";
  }
  constexpr int kLateMs = 600;
  testing::PrivatePulseServer server(
      {"module-null-sink sink_name=spk", "module-null-sink sink_name=room",
       "module-loopback source=spk.monitor sink=room latency_msec=" + std::to_string(kLateMs)});
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(server.Pactl("set-default-source room.monitor"));
  testing::TempFolder data;
  const fs::path dir = data.Path();
  const int port = FreePort();
  LiveProgram program(LUMIGLOW_BINARY, dir,
                      {"--headless", "--data-dir", ".", "--input", "pulse:spk.monitor", "--web",
                       std::to_string(port)},
                      {"PULSE_SERVER=" + server.Address(), "DBUS_SESSION_BUS_ADDRESS=disabled:"});
  const std::string url = program.WaitForUrl();
  ASSERT_FALSE(url.empty()) << program.Errors();
  Connection c(port);
  ASSERT_TRUE(OpenSocket(c, "/ws?token=" + TokenOf(url), "127.0.0.1:" + std::to_string(port)));
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(c.Send(Frame(1, "set 98 1")));

  std::string kept = "<none>";
  for (int i = 0; i < 300 && kept == "<none>"; ++i) {
    std::this_thread::sleep_for(100ms);
    c.ReadAll(0ms);
    kept = SettingKey(dir / "setting.dat", "OUT_DELAY_MS");
  }
  ASSERT_NE(kept, "<none>") << program.Errors();
  const int ms = std::atoi(kept.c_str());
  EXPECT_LE(ms, kLateMs + 10);
  EXPECT_GE(ms, kLateMs - 120);
  EXPECT_EQ(program.Stop(), 0);
  EXPECT_EQ(SettingKey(dir / "setting.dat", "OUT_DELAY_MS"), kept);  // the close path keeps it
}

}  // namespace
}  // namespace lumiglow
