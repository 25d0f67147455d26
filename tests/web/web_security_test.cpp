// The web remote under hostile traffic: the real program listening on every
// address, every request sent to 127.0.0.1 only. Each case is refused or
// served, the program never falls over, and the worker keeps its pace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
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

struct HttpCase {
  const char* name;
  std::string bytes;
  int expected;  // 0: refused by closing, or any error status
};

class WebSecurityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = FreePort();
    host_ = "127.0.0.1:" + std::to_string(port_);
  }
  void TearDown() override { program_.reset(); }

  // `bind` empty: as setting.dat's WEB key says; "none": no remote at all.
  void Start(const std::string& bind) {
    std::vector<std::string> args{"--headless", "--input", "demo",     "--data-dir",
                                  ".",          "--trace", "trace.csv"};
    if (!bind.empty() && bind != "none") {
      args.push_back("--web");
      args.push_back(bind);
    }
    program_ = std::make_unique<LiveProgram>(LUMIGLOW_BINARY, folder_.Path(), args);
    if (bind == "none") return;
    url_ = program_->WaitForUrl();
    ASSERT_FALSE(url_.empty()) << program_->Errors();
  }

  int Status(const std::string& bytes) {
    Connection c(port_);
    if (!c.Open() || !c.Send(bytes)) return 0;
    return StatusOf(c.ReadAll(1500ms));
  }

  testing::TempFolder folder_;
  int port_ = 0;
  std::string host_;
  std::string url_;
  std::unique_ptr<LiveProgram> program_;
};

TEST_F(WebSecurityTest, EveryClientNeedsTheTokenWhenListeningOnAllAddresses) {
  Start("0.0.0.0:" + std::to_string(port_));
  std::string token;
  std::ifstream(folder_.Path() / "web_token") >> token;
  ASSERT_EQ(token.size(), 32u);
  EXPECT_NE(url_.find("?token=" + token), std::string::npos) << url_;
  const std::string with = "/?token=" + token;
  const std::string wrong = "/?token=" + std::string(32, 'f');

  // Let the worker settle, then note its pace before any traffic.
  std::this_thread::sleep_for(1500ms);
  const long quiet_from = program_->Elapsed();
  std::this_thread::sleep_for(2000ms);
  const long attack_from = program_->Elapsed();

  const HttpCase cases[] = {
      {"no token", Request("/", host_), 401},
      {"wrong token", Request(wrong, host_), 401},
      {"token of the right length, one digit off",
       Request("/?token=" + token.substr(0, 31) + (token[31] == '0' ? "1" : "0"), host_), 401},
      {"the token", Request(with, host_), 200},
      {"the token as the page's cookie",
       Request("/remote.js", host_,
               "Cookie: lumiglow_" + std::to_string(port_) + "=" + token + "\r\n"),
       200},
      {"other origin", Request(with, host_, "Origin: http://evil.example\r\n"), 403},
      {"wrong Host port", Request(with, "127.0.0.1:1"), 421},
      {"no Host", "GET " + with + " HTTP/1.1\r\n\r\n", 421},
      {"two Hosts", Request(with, host_, "Host: evil.example:" + std::to_string(port_) + "\r\n"),
       421},
      {"a file outside the page", Request("/../../etc/passwd?token=" + token, host_), 404},
      {"1 MB header", Request(with, host_, "X-Fill: " + std::string(1 << 20, 'a') + "\r\n"), 0},
      {"1 MB body",
       "POST " + with + " HTTP/1.1\r\nHost: " + host_ + "\r\nContent-Length: 1048576\r\n\r\n" +
           std::string(1 << 20, 'b'),
       0},
      {"garbage", "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03garbage\r\n\r\n", 0},
      {"bad request line", "GET\r\n\r\n", 0},
      {"websocket without the token", Upgrade("/ws", host_), 0},
      {"websocket from another origin",
       Upgrade("/ws?token=" + token, host_, "Origin: http://evil.example\r\n"), 0},
  };
  for (const HttpCase& c : cases) {
    const int status = Status(c.bytes);
    if (c.expected == 0)
      EXPECT_TRUE(status == 0 || status >= 400) << c.name << ": " << status;
    else
      EXPECT_EQ(status, c.expected) << c.name;
    ASSERT_TRUE(program_->Alive()) << c.name << "\n" << program_->Errors();
  }

  // Malformed and hostile frames on a socket that did get in: it is closed.
  const std::string socket_path = "/ws?token=" + token;
  struct FrameCase {
    const char* name;
    std::string bytes;
    bool closes;
  };
  const FrameCase frames[] = {
      {"unmasked garbage", Frame(1, "\x01\x02junk", false), true},
      {"unmasked command", Frame(1, "set 83 5", false), true},
      {"binary", Frame(2, "set 19 1"), true},
      {"unknown command", Frame(1, "rm -rf /"), true},
      {"control the page does not steer", Frame(1, "set 64 0"), true},
      {"1 MB text", Frame(1, std::string(1 << 20, 'x')), true},
      {"fragmented", Frame(1, "set 19", true, false) + Frame(0, " 1"), true},
      {"length beyond reason", std::string("\x81\xff\x7f\xff\xff\xff\xff\xff\xff\xff", 10) + "abcd",
       true},
  };
  for (const FrameCase& f : frames) {
    Connection c(port_);
    ASSERT_TRUE(OpenSocket(c, socket_path, host_)) << f.name;
    c.Send(f.bytes);
    if (f.closes) {
      EXPECT_TRUE(c.PeerClosed(3000ms)) << f.name;
    }
    ASSERT_TRUE(program_->Alive()) << f.name << "\n" << program_->Errors();
  }

  // 200 connections at once, each asking for the page.
  {
    std::vector<std::unique_ptr<Connection>> crowd;
    for (int i = 0; i < 200; ++i) {
      crowd.push_back(std::make_unique<Connection>(port_));
      if (crowd.back()->Open()) crowd.back()->Send(Request(with, host_));
    }
    int served = 0, refused = 0;
    for (auto& c : crowd) {
      const int status = c->Open() ? StatusOf(c->ReadAll(300ms)) : 0;
      (status == 200 ? served : refused) += 1;
    }
    std::printf("200 connections at once: %d served, %d refused or timed out\n", served, refused);
    EXPECT_GT(served, 0);
  }
  // And 200 sockets: at most 16 viewers are let in.
  {
    std::vector<std::unique_ptr<Connection>> crowd;
    int admitted = 0;
    for (int i = 0; i < 200; ++i) {
      crowd.push_back(std::make_unique<Connection>(port_));
      admitted += OpenSocket(*crowd.back(), socket_path, host_) ? 1 : 0;
    }
    EXPECT_LE(admitted, 16);
    EXPECT_GT(admitted, 0);
  }
  ASSERT_TRUE(program_->Alive()) << program_->Errors();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(Status(Request(with, host_)), 200);

  const long attack_to = program_->Elapsed();
  EXPECT_EQ(program_->Stop(), 0) << program_->Errors();
  const std::vector<long> times = program_->CycleTimes();
  // The program's clock starts a little after ours: the windows are the
  // trace's own times give or take that.
  const long quiet_gap = LargestGap(times, quiet_from, attack_from - 100);
  const long attack_gap = LargestGap(times, attack_from, attack_to);
  std::printf(
      "largest gap between worker cycles: %ld ms quiet (2 s), %ld ms under the traffic (%.1f s)\n",
      quiet_gap, attack_gap, (attack_to - attack_from) / 1000.0);
  // The worker never waits on the web side: a stall would show as a gap of
  // seconds (the refusals above hold sockets open for seconds).
  EXPECT_GT(attack_gap, 0);
  EXPECT_LT(attack_gap, 1000);
}

// The inodes of the TCP sockets listening on this machine (IPv4 and IPv6).
std::set<std::string> ListeningInodes() {
  std::set<std::string> inodes;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::vector<std::string> f;
      for (std::string x; fields >> x;) f.push_back(x);
      if (f.size() > 9 && f[3] == "0A") inodes.insert(f[9]);  // 0A: LISTEN
    }
  }
  return inodes;
}

TEST_F(WebSecurityTest, WithoutTheOptionNothingListensAndNoTokenIsMade) {
  Start("none");
  std::this_thread::sleep_for(1500ms);
  const std::set<std::string> listening = ListeningInodes();
  int sockets = 0;
  for (const auto& fd :
       fs::directory_iterator("/proc/" + std::to_string(program_->Pid()) + "/fd")) {
    std::error_code error;
    const std::string target = fs::read_symlink(fd.path(), error).string();
    if (target.rfind("socket:[", 0) != 0) continue;
    ++sockets;
    EXPECT_EQ(listening.count(target.substr(8, target.size() - 9)), 0u) << "a listening socket";
  }
  EXPECT_EQ(program_->Errors().find("web remote"), std::string::npos) << program_->Errors();
  EXPECT_FALSE(fs::exists(folder_.Path() / "web_token"));
  EXPECT_EQ(program_->Stop(), 0);
}

TEST_F(WebSecurityTest, LoopbackAsksTheTokenTooAndTheRightHostAndOrigin) {
  std::ofstream(folder_.Path() / "setting.dat", std::ios::binary)
      << "Invert = 0\r\nWEB = " << port_ << "\r\n";
  Start("");
  const std::string token = TokenOf(url_);
  EXPECT_EQ(url_, "http://" + host_ + "/?token=" + token);
  // Kept for the next run, readable by its owner alone.
  struct stat info {};
  ASSERT_EQ(::stat((folder_.Path() / "web_token").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::string with = "/?token=" + token;
  EXPECT_EQ(Status(Request("/", host_)), 401);
  EXPECT_EQ(Status(Upgrade("/ws", host_)), 401);
  EXPECT_EQ(Status(Request(with, host_)), 200);
  EXPECT_EQ(Status(Request(with, "localhost:" + std::to_string(port_))), 200);
  EXPECT_EQ(Status(Request(with, "attacker.example:" + std::to_string(port_))), 421);
  EXPECT_EQ(Status(Request(with, host_, "Origin: http://attacker.example\r\n")), 403);
  // The page opened with the token keeps it in a cookie of its own port,
  // out of the script's reach and away from other sites' requests.
  Connection c(port_);
  ASSERT_TRUE(c.Send(Request(with, host_)));
  const std::string head = c.ReadHead();
  EXPECT_NE(head.find("Set-Cookie: lumiglow_" + std::to_string(port_) + "=" + token +
                      "; HttpOnly; SameSite=Strict; Path=/"),
            std::string::npos)
      << head;
  EXPECT_EQ(program_->Stop(), 0);
  // Saving on close keeps the key.
  std::ifstream settings(folder_.Path() / "setting.dat");
  const std::string text((std::istreambuf_iterator<char>(settings)),
                         std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("WEB = " + std::to_string(port_) + "\r\n"), std::string::npos) << text;
}

TEST_F(WebSecurityTest, ASocketSeesTheShowAndSteersTheControls) {
  Start(std::to_string(port_));
  Connection c(port_);
  ASSERT_TRUE(
      OpenSocket(c, "/ws?token=" + TokenOf(url_), host_, "Origin: http://" + host_ + "\r\n"));
  const std::string setup = c.ReadFrame();
  EXPECT_NE(setup.find("\"t\":\"s\""), std::string::npos) << setup;
  // The source as the start-up line says it.
  EXPECT_EQ(setup.find("\"src\":\"\""), std::string::npos) << setup;
  std::string frame;
  for (int i = 0; i < 5 && frame.find("\"t\":\"f\"") == std::string::npos; ++i)
    frame = c.ReadFrame();
  ASSERT_NE(frame.find("\"t\":\"f\""), std::string::npos) << frame;
  // Frames come at the worker's pace: about 20 in a second.
  int frames = 0;
  const auto end = std::chrono::steady_clock::now() + 1s;
  while (std::chrono::steady_clock::now() < end)
    frames += c.ReadFrame(500ms).find("\"t\":\"f\"") != std::string::npos;
  std::printf("frames in one second: %d\n", frames);
  EXPECT_GE(frames, 5);
  EXPECT_LE(frames, 25);

  // The level bar, as the window's own: the frames echo its new position.
  ASSERT_TRUE(c.Send(Frame(1, "set 21 37")));
  bool seen = false;
  for (int i = 0; i < 40 && !seen; ++i)
    seen = StateInFrame(c.ReadFrame(), 3) == 37;  // 21 is fourth
  EXPECT_TRUE(seen);
  EXPECT_EQ(program_->Stop(), 0) << program_->Errors();
}

}  // namespace
}  // namespace lumiglow
