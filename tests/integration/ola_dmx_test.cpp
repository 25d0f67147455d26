// DMX output against a real olad on loopback: a universe patched to the dummy
// port, written through the program's link and read back through libola; and a
// headless run whose trace is the same with and without the daemon.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ola/DmxBuffer.h>
#include <ola/client/OlaClient.h>
#include <ola/io/SelectServer.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPSocket.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/core/device_startup.h"
#include "controls/controls.h"
#include "engine/engine.h"
#include "integration/child_process.h"
#include "missing_tool.h"
#include "outputs/dmx_link.h"
#include "outputs/fake_devices.h"
#include "outputs/output_stage.h"
#include "platform/ola_dmx_sender.h"
#include "temp_folder.h"

namespace lumiglow {
namespace {

using testing::AsDaemonUser;
using testing::OnPath;
using testing::ReadText;
using testing::Spawn;
using testing::Wait;

namespace fs = std::filesystem;

constexpr uint32_t kUniverse = 1;

bool DaemonAnswers() {
  OlaDmxSender sender;
  return sender.Connect();
}

// The trace without its t_ms column.
std::string TraceRun(const std::string& folder, const std::string& settings) {
  std::ofstream(folder + "/setting.dat") << settings;
  const std::string trace = folder + "/trace.csv";
  EXPECT_EQ(Wait(Spawn({LUMIGLOW_BINARY, "--headless", "--input", "demo", "--offline", "--cycles",
                        "40", "--mode", "4", "--trace", trace, "--data-dir", "."},
                       folder)),
            0);
  std::istringstream rows(ReadText(trace));
  std::string row, out;
  while (std::getline(rows, row)) {
    const auto first = row.find(',');
    const auto second = row.find(',', first + 1);
    out += row.substr(0, first) + row.substr(second) + "\n";
  }
  return out;
}

// The slots of the universe as olad holds them.
struct UniverseFetch {
  void Done(const ola::client::Result& result, const ola::client::DMXMetadata&,
            const ola::DmxBuffer& buffer) {
    if (result.Success()) got = buffer;
    server->Terminate();
  }
  ola::io::SelectServer* server = nullptr;
  std::optional<ola::DmxBuffer> got;
};

// A plain client on its own socket (the client wrapper leaks a callback).
std::optional<ola::DmxBuffer> FetchUniverse() {
  std::unique_ptr<ola::network::TCPSocket> socket(ola::network::TCPSocket::Connect(
      ola::network::IPV4SocketAddress(ola::network::IPV4Address::Loopback(), 9010)));
  if (!socket) return std::nullopt;
  ola::io::SelectServer server;
  ola::client::OlaClient client(socket.get());
  if (!client.Setup()) return std::nullopt;
  server.AddReadDescriptor(socket.get());
  UniverseFetch fetch;
  fetch.server = &server;
  client.FetchDMX(kUniverse, ola::NewSingleCallback(&fetch, &UniverseFetch::Done));
  server.Run();
  server.RemoveReadDescriptor(socket.get());
  client.Stop();
  return fetch.got;
}

// Fetches until `ready` holds for what olad gives (it applies frames
// asynchronously to the fetch), for up to a second.
template <typename Ready>
std::optional<ola::DmxBuffer> FetchWhen(Ready ready) {
  std::optional<ola::DmxBuffer> got;
  for (int i = 0; i < 50; ++i) {
    got = FetchUniverse();
    if (got && ready(*got)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return got;
}

class OlaDmxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ctest runs tests side by side and olad takes a fixed port: one at a time.
    lock_ = open("/tmp/lumiglow-olad-test.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    ASSERT_GE(lock_, 0);
    ASSERT_EQ(flock(lock_, LOCK_EX), 0);
    if (!OnPath("olad") || !OnPath("ola_patch"))
      LUMIGLOW_SKIP_WITHOUT_TOOL() << "olad is not installed (ola)";
    if (DaemonAnswers()) GTEST_SKIP() << "an olad already runs on the default port";
    folder_ = temp_.emplace().Path().string();
    fs::create_directories(folder_ + "/olad");
    fs::create_directories(folder_ + "/run");
    if (geteuid() == 0) Wait(Spawn({"chown", "nobody", folder_ + "/olad"}));
  }
  void TearDown() override {
    StopDaemon();
    temp_.reset();
    if (lock_ >= 0) close(lock_);  // releases the lock
  }
  void StartDaemon() {
    olad_ = Spawn(AsDaemonUser({"olad", "--config-dir", folder_ + "/olad", "--no-http"}));
    ASSERT_GT(olad_, 0);
    for (int i = 0; i < 100 && !DaemonAnswers(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(DaemonAnswers());
    // Device 1 is the dummy device; its output port carries the universe.
    ASSERT_EQ(Wait(Spawn(AsDaemonUser({"ola_patch", "-d", "1", "-p", "0", "-u", "1"}))), 0);
  }
  void StopDaemon() {
    if (olad_ <= 0) return;
    kill(olad_, SIGTERM);
    Wait(olad_);
    olad_ = -1;
  }

  std::optional<testing::TempFolder> temp_;  // made once the test is known to run
  std::string folder_;
  pid_t olad_ = -1;
  int lock_ = -1;
};

TEST_F(OlaDmxTest, TheTraceIsTheSameWithAndWithoutTheDaemon) {
  const std::string run = folder_ + "/run";
  const std::string plain = TraceRun(run, "Invert = 0\r\n");
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(TraceRun(run, "DMX_UNIVERSE = 1\r\nDMX_START = 10\r\n"), plain);  // no daemon
  StartDaemon();
  EXPECT_EQ(TraceRun(run, "DMX_UNIVERSE = 1\r\nDMX_START = 10\r\n"), plain);
  // The run's exit left the universe dark (olad applies it after the run has ended).
  const auto after = FetchWhen([](const ola::DmxBuffer& dmx) {
    for (unsigned slot = 0; slot < dmx.Size(); ++slot)
      if (dmx.Get(slot) != 0) return false;
    return true;
  });
  ASSERT_TRUE(after.has_value());
  for (unsigned slot = 0; slot < after->Size(); ++slot) EXPECT_EQ(after->Get(slot), 0) << slot;
}

TEST_F(OlaDmxTest, TheSlotsCarryTheChannelStatesAndTheExitBlacksThemOut) {
  StartDaemon();
  OlaDmxSender sender;
  std::vector<std::string> lines;
  DmxLink link(sender, DmxSettings{kUniverse, 10},
               [&](const std::string& line) { lines.push_back(line); });
  std::array<int32_t, 19> states{};
  for (int c = 1; c <= 18; c += 3) states[c] = 1;
  link.WriteSlots(states);
  ASSERT_TRUE(link.Connected());
  auto got = FetchWhen([](const ola::DmxBuffer& b) { return b.Size() >= 27 && b.Get(9) == 255; });
  ASSERT_TRUE(got.has_value());
  for (int c = 1; c <= 18; ++c) EXPECT_EQ(got->Get(8 + c), states[c] ? 255 : 0) << c;
  EXPECT_EQ(got->Get(8), 0);

  link.Blackout();
  got = FetchWhen([](const ola::DmxBuffer& b) { return b.Get(9) == 0; });
  ASSERT_TRUE(got.has_value());
  for (unsigned slot = 0; slot < got->Size(); ++slot) EXPECT_EQ(got->Get(slot), 0) << slot;
  EXPECT_EQ(lines.size(), 1u);
}

// The window's way: the devices already run when the user enters a universe;
// the cycles then reach it, with the brightness when DMX_LEVEL asks for it.
TEST_F(OlaDmxTest, AUniverseChosenWhileRunningIsFedAndBlackedOutOnExit) {
  StartDaemon();
  DeviceStartup devices(std::make_unique<testing::FakeHid>(),
                        std::make_unique<testing::FakeSerialPorts>(),
                        std::make_unique<testing::FakePort>(true));
  Controls controls;
  Engine engine(controls);
  devices.Start(engine, DeviceSettings{});
  engine.WorkerCycle();  // no universe yet: nothing asked of the daemon

  controls.SetState(ctl::kBrightBar, 9);
  devices.SetDmx(DmxSettings{kUniverse, 1, true});
  engine.SetChannel(3, 1);
  devices.Stage()->Send(controls, engine.State());
  auto got = FetchWhen([](const ola::DmxBuffer& b) { return b.Size() >= 3 && b.Get(2) != 0; });
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->Get(2), 9 * 17);
  EXPECT_EQ(got->Get(1), 0);

  devices.Exit();
  got = FetchWhen([](const ola::DmxBuffer& b) { return b.Get(2) == 0; });
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->Get(2), 0);
}

}  // namespace
}  // namespace lumiglow
