// sACN end to end: olad in a network namespace of the test's own, its E1.31
// plugin sending from one end of a veth pair, a plain E1.31 receiver on the
// other end (olad turns multicast loopback off, and with loopback alone its
// E1.31 plugin does not start). The program's DMX output of a demo run must
// arrive as the trace's channel states, cycle by cycle, and the exit's
// blackout after them; the same rig takes the program's DDP.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "integration/child_process.h"
#include "integration/ddp_listener.h"
#include "integration/demo_run.h"
#include "integration/trace_channels.h"
#include "outputs/ddp_frame.h"
#include "platform/ola_dmx_sender.h"
#include "temp_folder.h"

namespace lumiglow {
namespace {

using namespace std::chrono_literals;
using testing::AsDaemonUser;
using testing::OnPath;
using testing::Spawn;
using testing::Wait;

constexpr int kCycles = 60;
constexpr const char* kSender = "10.131.0.1";    // olad's E1.31 end
constexpr const char* kReceiver = "10.131.0.2";  // the listeners' end
constexpr uint16_t kE131Port = 5568;
constexpr std::size_t kSlotsAt = 126;  // after the root, framing and DMP layers and the start code
constexpr std::size_t kUniverseAt = 113;
constexpr std::size_t kOptionsAt = 112;

using Slots = std::array<int, 19>;  // 1..18: lit or not

// Universe 1's packets on the receiving end, as channel states, until `quiet`
// has passed without one (`first_wait` before the first).
class E131Listener {
 public:
  E131Listener() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(kE131Port);
    ip_mreq group{};
    inet_pton(AF_INET, "239.255.0.1", &group.imr_multiaddr);
    inet_pton(AF_INET, kReceiver, &group.imr_interface);
    ok_ = bind(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
          setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) == 0;
  }
  ~E131Listener() { close(fd_); }
  bool Ok() const { return ok_; }

  std::vector<Slots> Receive(std::chrono::milliseconds first_wait,
                             std::chrono::milliseconds quiet) {
    std::vector<Slots> got;
    std::array<uint8_t, 700> packet{};
    for (;;) {
      pollfd wait{fd_, POLLIN, 0};
      const auto limit = got.empty() ? first_wait : quiet;
      if (poll(&wait, 1, static_cast<int>(limit.count())) <= 0) break;
      const ssize_t size = recv(fd_, packet.data(), packet.size(), 0);
      if (size < static_cast<ssize_t>(kSlotsAt + 18)) continue;
      if (packet[kUniverseAt] != 0 || packet[kUniverseAt + 1] != 1) continue;
      if (packet[kOptionsAt] & 0x40) continue;  // the stream's end carries no levels
      Slots slots{};
      for (int c = 1; c <= 18; ++c) slots[c] = packet[kSlotsAt + c - 1] != 0;
      got.push_back(slots);
    }
    return got;
  }

 private:
  int fd_ = -1;
  bool ok_ = false;
};

int Changes(const std::vector<Slots>& states) {
  int changes = 0;
  for (std::size_t k = 1; k < states.size(); ++k) changes += states[k] != states[k - 1];
  return changes;
}

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

bool WriteTo(const std::string& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  return static_cast<bool>(file.flush());
}

class E131Rig : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"olad", "ola_patch", "ola_dev_info", "ip", "setpriv"}) {
      if (OnPath(tool)) continue;
      if (InCi()) FAIL() << tool << " is missing (scripts/install-deps.sh --test installs it)";
      GTEST_SKIP() << tool << " is not installed";
    }
    if (geteuid() != 0) GTEST_SKIP() << "a network namespace of the test's own needs root";
    // ctest runs each test in a process of its own: only this one moves.
    if (unshare(CLONE_NEWNET) != 0)
      GTEST_SKIP() << "network namespaces are not allowed here: " << std::strerror(errno);
    const std::vector<std::vector<std::string>> links = {
        {"ip", "link", "set", "lo", "up"},
        {"ip", "link", "add", "ve0", "type", "veth", "peer", "name", "ve1"},
        {"ip", "addr", "add", std::string(kSender) + "/24", "dev", "ve0"},
        {"ip", "addr", "add", std::string(kReceiver) + "/24", "dev", "ve1"},
        {"ip", "link", "set", "ve0", "up"},
        {"ip", "link", "set", "ve1", "up"}};
    for (const auto& command : links) ASSERT_EQ(Wait(Spawn(command)), 0) << command[1];
    // The receiver hears a sender whose address is local, whichever way it came.
    for (const char* conf : {"all", "default", "ve0", "ve1"}) {
      const std::string base = std::string("/proc/sys/net/ipv4/conf/") + conf;
      ASSERT_TRUE(WriteTo(base + "/accept_local", "1"));
      ASSERT_TRUE(WriteTo(base + "/rp_filter", "0"));
    }
    StartDaemon();
  }

  void TearDown() override {
    if (olad_ > 0) {
      kill(olad_, SIGTERM);
      Wait(olad_);
    }
  }

  void StartDaemon() {
    const std::string config = folder_ + "/olad";
    ASSERT_EQ(mkdir(config.c_str(), 0755), 0);
    std::ofstream(config + "/ola-e131.conf") << "enabled = true\nip = " << kSender << "\n";
    ASSERT_EQ(Wait(Spawn({"chown", "-R", "nobody", config})), 0);
    olad_ = Spawn(AsDaemonUser({"olad", "--config-dir", config, "--no-http"}));
    ASSERT_GT(olad_, 0);
    OlaDmxSender probe;
    for (int i = 0; i < 100 && !probe.Connect(); ++i) std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(probe.Connect()) << "olad did not answer in the namespace";
    // The E1.31 device's number depends on the plugins there are.
    const std::string devices = folder_ + "/devices.txt";
    ASSERT_EQ(Wait(Spawn({"sh", "-c", "ola_dev_info > " + devices})), 0);
    std::ifstream list(devices);
    std::string line, device;
    while (std::getline(list, line))
      if (line.rfind("Device ", 0) == 0 && line.find(": E1.31") != std::string::npos)
        device = line.substr(7, line.find(':') - 7);
    ASSERT_FALSE(device.empty()) << "olad has no E1.31 device on " << kSender;
    ASSERT_EQ(Wait(Spawn(AsDaemonUser({"ola_patch", "-d", device, "-p", "0", "-u", "1"}))), 0);
  }

  testing::TempFolder temp_;
  std::string folder_ = temp_.Path().string();
  pid_t olad_ = -1;
};

TEST_F(E131Rig, TheSlotsReceivedAreTheTracesChannelsAndTheExitsBlackout) {
  E131Listener e131;
  ASSERT_TRUE(e131.Ok());
  testing::DdpListener ddp(kReceiver);
  ASSERT_TRUE(ddp.Ok());
  ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
  std::ofstream(folder_ + "/setting.dat") << "DMX_UNIVERSE = 1\r\nDDP = " << kReceiver << ":"
                                          << ddp.Port() << "\r\nDDP_PIXELS = 18\r\n";

  std::vector<Slots> received;
  std::vector<testing::DdpFrame> frames;
  std::thread e131_thread([&] { received = e131.Receive(15s, 1500ms); });
  std::thread ddp_thread([&] { frames = ddp.Receive(kCycles + 1, 15s); });
  const std::string said = testing::RunDemo(folder_, kCycles, {});
  e131_thread.join();
  ddp_thread.join();
  EXPECT_NE(said.find("DMX output on universe 1"), std::string::npos) << said;

  const auto trace = testing::TraceChannels(folder_ + "/trace.csv");
  ASSERT_EQ(trace.size(), static_cast<std::size_t>(kCycles));
  std::vector<Slots> want;
  for (const auto& row : trace) {
    Slots slots{};
    for (int c = 1; c <= 18; ++c) slots[c] = row[c] != 0;
    want.push_back(slots);
  }
  want.push_back(Slots{});  // the exit's blackout
  std::printf("E1.31 packets for universe 1: %zu for %d cycles\n", received.size(), kCycles);
  ASSERT_FALSE(received.empty()) << "no E1.31 packet reached " << kReceiver;
  // One packet a cycle, in order, then the blackout.
  EXPECT_EQ(received, want);
  EXPECT_GT(Changes(want), 5);  // the demo moves the lamps

  ASSERT_EQ(frames.size(), static_cast<std::size_t>(kCycles + 1));
  for (std::size_t k = 0; k < frames.size(); ++k) {
    ASSERT_EQ(frames[k].pixels.size(), 18u * 3);
    for (int c = 1; c <= 18; ++c)
      EXPECT_EQ(frames[k].pixels[3 * (c - 1)] != 0, want[k][c] != 0) << k << " " << c;
  }
}

}  // namespace
}  // namespace lumiglow
