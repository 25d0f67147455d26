// The web remote against a hostile network and a hostile neighbour: the real
// program, headless, its remote on 127.0.0.1, every byte sent to 127.0.0.1.
// Each attack is refused or outlasted, and the worker keeps its pace through
// it (its largest gap between cycles is printed and bounded).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "live_program.h"
#include "temp_folder.h"
#include "web_client.h"

namespace lumiglow {
namespace {

namespace fs = std::filesystem;
using namespace webtest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Places in a frame's "s" array (kWebControls' order).
constexpr int kModePlace = 0, kEffectPlace = 1, kPresetPlace = 2, kLevelPlace = 3,
              kInvertPlace = 26, kLptPlace = 28;

long MillisecondsSince(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

class WebAttackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = FreePort();
    host_ = "127.0.0.1:" + std::to_string(port_);
  }

  void Start(std::vector<std::string> extra = {}, bool expect_url = true) {
    std::vector<std::string> args{"--headless", "--input", "demo",     "--data-dir",
                                  ".",          "--trace", "trace.csv"};
    args.insert(args.end(), extra.begin(), extra.end());
    program_ = std::make_unique<LiveProgram>(LUMIGLOW_BINARY, folder_.Path(), args);
    if (!expect_url) return;
    const std::string url = program_->WaitForUrl();
    ASSERT_FALSE(url.empty()) << program_->Errors();
    token_ = TokenOf(url);
    ASSERT_EQ(token_.size(), 32u) << url;
    // The worker's pace is measured from here.
    std::this_thread::sleep_for(500ms);
    attack_from_ = program_->Elapsed();
  }
  void StartWeb() { Start({"--web", std::to_string(port_)}); }

  std::string WithToken(const std::string& path) const { return path + "?token=" + token_; }

  int Status(const std::string& bytes, std::chrono::milliseconds wait = 1500ms) {
    Connection c(port_);
    if (!c.Open() || !c.Send(bytes)) return 0;
    return StatusOf(c.ReadAll(wait));
  }

  // The states of a frame seen by a fresh viewer.
  std::string CurrentFrame() {
    Connection c(port_);
    if (!OpenSocket(c, WithToken("/ws"), host_)) return {};
    for (int i = 0; i < 10; ++i) {
      const std::string message = c.ReadFrame();
      if (message.find("\"t\":\"f\"") != std::string::npos) return message;
    }
    return {};
  }

  // Stops the program and checks the worker kept its 20 cycles a second
  // from the start of the attack to now (1.5 s at least).
  void ExpectWorkerKeptPace(const char* attack) {
    // A quick attack is watched a little longer: its aftermath counts too.
    while (program_->Elapsed() - attack_from_ < 1500) std::this_thread::sleep_for(50ms);
    const long to = program_->Elapsed();
    ASSERT_TRUE(program_->Alive()) << attack << " ended the program\n" << program_->Errors();
    EXPECT_EQ(program_->Stop(), 0) << program_->Errors();
    const long gap = LargestGap(program_->CycleTimes(), attack_from_, to);
    std::printf("%s: largest gap between worker cycles %ld ms over %.1f s\n", attack, gap,
                (to - attack_from_) / 1000.0);
    EXPECT_GT(gap, 0) << attack;
    EXPECT_LT(gap, 1000) << attack;
  }

  testing::TempFolder folder_;
  int port_ = 0;
  std::string host_;
  std::string token_;
  long attack_from_ = 0;
  std::unique_ptr<LiveProgram> program_;
};

TEST_F(WebAttackTest, AFrameTooLongIsRefusedFromItsHeaderBeforeAnyPayloadIsKept) {
  StartWeb();
  const long resident_before = ResidentKb(program_->Pid());
  long resident_most = resident_before;
  for (const uint64_t declared : {uint64_t{0x7FFF0000}, uint64_t{16} << 20}) {
    // Four at once, each pushing up to 32 MB of its payload.
    std::vector<std::unique_ptr<Connection>> attackers;
    for (int i = 0; i < 4; ++i) {
      attackers.push_back(std::make_unique<Connection>(port_));
      ASSERT_TRUE(OpenSocket(*attackers.back(), WithToken("/ws"), host_));
      ASSERT_TRUE(attackers.back()->Send(RawFrame(0x81, declared, "")));
    }
    const std::string chunk(64 * 1024, 'x');
    std::vector<std::size_t> taken(attackers.size(), 0);
    std::vector<bool> refused(attackers.size(), false);
    const auto start = Clock::now();
    for (int round = 0; round < 512 && MillisecondsSince(start) < 10000; ++round) {
      for (std::size_t i = 0; i < attackers.size(); ++i) {
        if (refused[i]) continue;
        const ssize_t n =
            ::send(attackers[i]->Fd(), chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) taken[i] += static_cast<std::size_t>(n);
        if (n < 0 && errno != EAGAIN) refused[i] = true;
      }
      resident_most = std::max(resident_most, ResidentKb(program_->Pid()));
      if (std::all_of(refused.begin(), refused.end(), [](bool r) { return r; })) break;
      std::this_thread::sleep_for(2ms);
    }
    for (std::size_t i = 0; i < attackers.size(); ++i) {
      EXPECT_TRUE(refused[i] || attackers[i]->PeerClosed(2000ms))
          << "declared " << declared << ": connection " << i << " still open";
      // What the kernel's buffers took before the close reached the client.
      EXPECT_LT(taken[i], 8u << 20) << "declared " << declared;
    }
    std::printf("declared %llu bytes: the client got %zu KiB out before the close\n",
                static_cast<unsigned long long>(declared), taken[0] / 1024);
  }
  std::printf("resident memory %ld KiB before, at most %ld KiB during\n", resident_before,
              resident_most);
  EXPECT_LT(resident_most - resident_before, 8 * 1024);
  // The remote still serves.
  EXPECT_EQ(Status(Request(WithToken("/"), host_)), 200);
  ExpectWorkerKeptPace("frames declared 2 GiB and 16 MB");
}

TEST_F(WebAttackTest, ChoicesOutsideTheBoxesAndRangesChangeNothingAndSaveNothing) {
  // A first run leaves the files as any run leaves them.
  StartWeb();
  ASSERT_EQ(program_->Stop(), 0) << program_->Errors();
  const fs::path& dir = folder_.Path();
  const std::string settings = testing::ReadText(dir / "setting.dat");
  const std::string preset = testing::ReadText(dir / "Music.patt");
  ASSERT_FALSE(preset.empty());
  const auto patterns = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".patt") names.push_back(entry.path().filename());
    return names;
  };
  const std::vector<std::string> patterns_before = patterns();

  StartWeb();
  const std::string before = CurrentFrame();
  ASSERT_FALSE(before.empty());
  Connection c(port_);
  ASSERT_TRUE(OpenSocket(c, WithToken("/ws"), host_));
  for (const char* command :
       {"set 19 9", "set 19 -1", "set 19 6", "set 25 999", "set 25 -1", "set 68 99", "set 68 -1",
        "set 68 1", "set 21 999", "set 21 -5", "set 69 2", "set 45 -1", "set 91 999", "set 93 0",
        "set 92 -2", "set 90 0"})
    ASSERT_TRUE(c.Send(Frame(1, command))) << command;
  // Each is dropped without closing the socket (they are well formed).
  std::this_thread::sleep_for(600ms);
  std::string after;
  for (int i = 0; i < 10 && after.find("\"t\":\"f\"") == std::string::npos; ++i)
    after = c.ReadFrame();
  ASSERT_FALSE(after.empty()) << "the socket was closed";
  for (const int place :
       {kModePlace, kEffectPlace, kPresetPlace, kLevelPlace, kInvertPlace, kLptPlace})
    EXPECT_EQ(StateInFrame(after, place), StateInFrame(before, place)) << "place " << place;
  ExpectWorkerKeptPace("choices out of range");
  EXPECT_EQ(testing::ReadText(dir / "setting.dat"), settings);
  EXPECT_EQ(testing::ReadText(dir / "Music.patt"), preset);
  EXPECT_EQ(patterns(), patterns_before);
}

TEST_F(WebAttackTest, AnotherLocalUserGetsNothingWithoutTheToken) {
  StartWeb();
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // Another account on this machine: it cannot read the token, and without
  // it the page and the socket are refused, the parallel port untouched.
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    if (::open((folder_.Path() / "web_token").c_str(), O_RDONLY) >= 0) ::_exit(11);
    int status = Status(Request("/", host_));
    if (status != 401) ::_exit(12);
    Connection c(port_);
    if (!c.Send(Upgrade("/ws", host_)) || StatusOf(c.ReadHead()) != 401) ::_exit(13);
    Connection d(port_);
    d.Send(Upgrade("/ws", host_) + Frame(1, "set 45 1"));
    ::_exit(StatusOf(d.ReadHead()) == 401 ? 0 : 14);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no setuid, 11: token readable, 12-14: not refused";
  EXPECT_EQ(StateInFrame(CurrentFrame(), kLptPlace), 0);
  ExpectWorkerKeptPace("another user without the token");
  EXPECT_EQ(SettingKey(folder_.Path() / "setting.dat", "LPT_LED"), "0");
}

TEST_F(WebAttackTest, SlowSocketsHoldUpNobody) {
  StartWeb();
  for (const int count : {100, 200}) {
    // Each sends its head a byte a second: never done within the deadline.
    std::vector<std::unique_ptr<Connection>> slow;
    for (int i = 0; i < count; ++i) {
      slow.push_back(std::make_unique<Connection>(port_));
      slow.back()->Send("G");
    }
    const std::string head = Request(WithToken("/"), host_);
    long slowest = 0;
    for (int second = 1; second <= 3; ++second) {
      const auto asked = Clock::now();
      EXPECT_EQ(Status(head, 1000ms), 200) << count << " slow sockets, second " << second;
      slowest = std::max(slowest, MillisecondsSince(asked));
      for (auto& s : slow) ::send(s->Fd(), &head[second], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      std::this_thread::sleep_for(1000ms);
    }
    std::printf("%d slow sockets: the slowest normal request took %ld ms\n", count, slowest);
    EXPECT_LT(slowest, 1000);
    // Past the head's deadline every one of them has been closed.
    std::this_thread::sleep_for(1500ms);
    int open = 0;
    for (auto& s : slow) open += s->PeerClosed(50ms) ? 0 : 1;
    EXPECT_EQ(open, 0) << "of " << count << " slow sockets";
  }
  ExpectWorkerKeptPace("slow sockets");
}

TEST_F(WebAttackTest, ViewersThatStopReadingAreDroppedAndTheSeventeenthIsToldWhy) {
  StartWeb();
  // Sixteen viewers that never read again (small buffers fill fast) nor
  // answer a ping.
  std::vector<std::unique_ptr<Connection>> stalled;
  for (int i = 0; i < 16; ++i) {
    stalled.push_back(std::make_unique<Connection>(port_, 4096));
    ASSERT_TRUE(OpenSocket(*stalled.back(), WithToken("/ws"), host_)) << i;
  }
  const auto full_at = Clock::now();
  Connection seventeenth(port_);
  ASSERT_TRUE(seventeenth.Send(Upgrade(WithToken("/ws"), host_)));
  const std::string answer = seventeenth.ReadAll(1500ms);
  EXPECT_EQ(StatusOf(answer), 503) << answer;
  EXPECT_NE(answer.find("Too many pages"), std::string::npos) << answer;
  // The page itself is still served meanwhile.
  EXPECT_EQ(Status(Request(WithToken("/"), host_), 1000ms), 200);
  // Within 10 s the stalled ones are gone and a new viewer gets in.
  bool admitted = false;
  long waited = 0;
  while (!admitted && MillisecondsSince(full_at) < 12000) {
    std::this_thread::sleep_for(250ms);
    Connection next(port_);
    admitted = OpenSocket(next, WithToken("/ws"), host_);
    waited = MillisecondsSince(full_at);
  }
  std::printf("a new viewer got in %ld ms after 16 stalled ones filled the places\n", waited);
  EXPECT_TRUE(admitted);
  EXPECT_LE(waited, 10000);
  ExpectWorkerKeptPace("stalled viewers");
}

TEST_F(WebAttackTest, WhatABrowserNeverSendsClosesTheConnection) {
  StartWeb();
  struct FrameCase {
    const char* name;
    std::string bytes;
  };
  // Each would switch the parallel port on if it were carried out.
  const FrameCase frames[] = {
      {"unmasked command", RawFrame(0x81, 8, "set 45 1", false)},
      {"RSV1 command", RawFrame(0xc1, 8, "set 45 1")},
      {"RSV3 command", RawFrame(0x91, 8, "set 45 1")},
      {"binary command", RawFrame(0x82, 8, "set 45 1")},
      {"command in pieces", RawFrame(0x01, 4, "set ") + RawFrame(0x80, 4, "45 1")},
      {"ping of 126 bytes", RawFrame(0x89, 126, std::string(126, 'p'))},
      {"text of 65 bytes", RawFrame(0x81, 65, std::string(65, ' '))},
      {"text of 129 bytes", RawFrame(0x81, 129, "text 99 " + std::string(121, 'a'))},
  };
  for (const FrameCase& f : frames) {
    Connection c(port_);
    ASSERT_TRUE(OpenSocket(c, WithToken("/ws"), host_)) << f.name;
    c.Send(f.bytes);
    EXPECT_TRUE(c.PeerClosed(2000ms)) << f.name;
  }
  EXPECT_EQ(StateInFrame(CurrentFrame(), kLptPlace), 0);

  struct BodyCase {
    const char* name;
    std::string extra;
    std::string body;
    int expected;
  };
  const BodyCase bodies[] = {
      {"chunked", "Transfer-Encoding: chunked\r\n", "0\r\n\r\n", 413},
      {"chunked, any case", "transfer-encoding: Chunked\r\n", "0\r\n\r\n", 413},
      {"identity", "Transfer-Encoding: identity\r\n", "", 413},
      {"a length", "Content-Length: 5\r\n", "hello", 413},
      {"both", "Content-Length: 0\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n", 413},
      {"an empty length", "Content-Length: 0\r\n", "", 200},
  };
  for (const BodyCase& b : bodies)
    EXPECT_EQ(Status(Request(WithToken("/"), host_, b.extra) + b.body), b.expected) << b.name;
  ExpectWorkerKeptPace("frames and bodies a browser never sends");
}

TEST_F(WebAttackTest, TheRemoteStopsAtOnceAndARestartFindsThePortFree) {
  StartWeb();
  // Connections of every kind open at the stop: a viewer, a page, a slow head.
  Connection viewer(port_);
  ASSERT_TRUE(OpenSocket(viewer, WithToken("/ws"), host_));
  EXPECT_EQ(Status(Request(WithToken("/"), host_)), 200);
  Connection slow(port_);
  slow.Send("GE");
  std::this_thread::sleep_for(300ms);
  const auto asked = Clock::now();
  ::kill(program_->Pid(), SIGTERM);
  while (program_->Alive() && MillisecondsSince(asked) < 5000) std::this_thread::sleep_for(5ms);
  const long stop = MillisecondsSince(asked);
  std::printf("SIGTERM with the web remote open: ended after %ld ms\n", stop);
  EXPECT_FALSE(program_->Alive());
  // A generous bound: the server used to poll its stop every 2 s.
  EXPECT_LT(stop, 1000);
  // Straight away on the same port.
  StartWeb();
  EXPECT_EQ(program_->Errors().find("cannot listen"), std::string::npos) << program_->Errors();
  EXPECT_EQ(Status(Request(WithToken("/"), host_)), 200);
  ExpectWorkerKeptPace("restart");
}

TEST_F(WebAttackTest, AnotherUsersSettingsDoNotOpenAListener) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own a file of another user";
  const fs::path settings = folder_.Path() / "setting.dat";
  std::ofstream(settings, std::ios::binary) << "WEB = 0.0.0.0:" << port_ << "\r\n";
  ASSERT_EQ(::chown(settings.c_str(), 65534, 65534), 0);
  Start({}, false);
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(program_->Alive()) << program_->Errors();
  const std::string errors = program_->Errors();
  EXPECT_EQ(errors.find("web remote at"), std::string::npos) << errors;
  const std::size_t notice = errors.find("belongs to another user");
  EXPECT_NE(notice, std::string::npos) << errors;
  EXPECT_EQ(errors.find("belongs to another user", notice + 1), std::string::npos) << errors;
  Connection c(port_);
  EXPECT_FALSE(c.Open()) << "something listens on " << port_;
  attack_from_ = program_->Elapsed() - 1000;
  ExpectWorkerKeptPace("another user's WEB key");
  // The command line's --web still opens it.
  std::ofstream(settings, std::ios::binary) << "WEB = 0.0.0.0:" << port_ << "\r\n";
  ASSERT_EQ(::chown(settings.c_str(), 65534, 65534), 0);
  StartWeb();
  EXPECT_EQ(Status(Request(WithToken("/"), host_)), 200);
  ExpectWorkerKeptPace("--web beside another user's settings");
}

}  // namespace
}  // namespace lumiglow
