// A viewer that stops reading (a phone gone to sleep, a stuck client) while
// the web remote pushes to it: its socket fills up and what is left to send
// it waits. Meanwhile the owner's calls, the other viewer's frames and its
// commands must go on, and Stop must not wait it out; the stalled viewer is
// dropped and the server ends its socket. (The ThreadSanitizer build runs
// this suite.)
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "live_program.h"
#include "web/web_server.h"
#include "web_client.h"

namespace lumiglow {
namespace {

using namespace webtest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kEstablished = 1;  // TCP_ESTABLISHED in /proc/net/tcp
constexpr const char* kSocketPath = "/ws?token=0123456789abcdef0123456789abcdef";

// The server's end of a client's connection, as /proc/net/tcp shows it.
struct ServerEnd {
  int state = 0;         // 0: gone
  long send_queue = -1;  // bytes written but not yet taken by the client
};

ServerEnd ServerEndOf(int server_port, const Connection& client) {
  sockaddr_in mine{};
  socklen_t size = sizeof mine;
  if (::getsockname(client.Fd(), reinterpret_cast<sockaddr*>(&mine), &size) != 0) return {};
  const unsigned long client_port = ntohs(mine.sin_port);
  const auto port_of = [](const std::string& end) {
    return std::stoul(end.substr(end.find(':') + 1), nullptr, 16);
  };
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues;
    fields >> slot >> local >> remote >> state >> queues;
    if (port_of(local) == static_cast<unsigned long>(server_port) && port_of(remote) == client_port)
      return {std::stoi(state, nullptr, 16),
              std::stol(queues.substr(0, queues.find(':')), nullptr, 16)};
  }
  return {};
}

// A write to a viewer is stuck once the server's send queue to it has not
// grown for 300 ms although a new 64 KiB setup is due every 50 ms.
class StallWatch {
 public:
  bool Stuck(long now, long send_queue) {
    if (send_queue != queue_) {
      queue_ = send_queue;
      since_ = now;
    }
    return queue_ > 0 && now - since_ >= 300;
  }

 private:
  long queue_ = -1;
  long since_ = 0;
};

// A setup of 64 KiB that differs from the one before, so each one is sent.
std::string BigSetup(int round) {
  return "{\"t\":\"s\",\"round\":" + std::to_string(round) + ",\"pad\":\"" +
         std::string(64 * 1024, 'x') + "\"}";
}

template <typename Call>
long MillisecondsOf(Call call) {
  const auto start = Clock::now();
  call();
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class WebViewerConcurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GuardSettings guard;
    guard.address.port = FreePort();
    guard.token = std::string(kSocketPath).substr(10);
    port_ = guard.address.port;
    host_ = "127.0.0.1:" + std::to_string(port_);
    std::string error;
    ASSERT_TRUE(server_.Start(guard, error)) << error;
  }
  void TearDown() override { server_.Stop(); }

  long Since() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
  }
  // The handshake of a viewer that will never read again; its server end
  // must show in /proc/net/tcp for the stall to be seen.
  bool OpenStalled(Connection& stalled) {
    return OpenSocket(stalled, kSocketPath, host_) && ServerEndOf(port_, stalled).state == kEstablished;
  }

  WebServer server_;
  int port_ = 0;
  std::string host_;
  const Clock::time_point start_ = Clock::now();
};

TEST_F(WebViewerConcurrencyTest, AViewerThatStopsReadingHoldsUpNeitherTheOwnerNorTheOthers) {
  Connection reading(port_);
  Connection stalled(port_, 4096);
  ASSERT_TRUE(OpenSocket(reading, kSocketPath, host_));
  ASSERT_TRUE(OpenStalled(stalled));
  for (int i = 0; i < 100 && server_.Viewers() < 2; ++i) std::this_thread::sleep_for(20ms);
  ASSERT_EQ(server_.Viewers(), 2);

  // The worker's side: a frame every 10 ms, never waiting.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    WebFrame frame;
    for (int n = 0; !done; ++n) {
      frame.input_level = n % 100;
      server_.Frames().Publish(frame);
      std::this_thread::sleep_for(10ms);
    }
  });
  std::vector<long> frame_times;  // the reader's until it is joined
  std::thread reader([&] {
    while (!done)
      if (reading.ReadFrame(200ms).find("\"t\":\"f\"") != std::string::npos)
        frame_times.push_back(Since());
  });

  // Watched from a thread of its own, so that the stall is seen however the
  // owner fares; the reading viewer sends a command as soon as it is.
  std::atomic<long> stuck_from{-1}, dropped_at{-1};
  std::thread watcher([&] {
    StallWatch watch;
    while (!done && stuck_from < 0) {
      if (watch.Stuck(Since(), ServerEndOf(port_, stalled).send_queue) && dropped_at < 0) {
        stuck_from = Since();
        reading.Send(Frame(1, "set 5 33"));
      }
      std::this_thread::sleep_for(50ms);
    }
  });

  // The owner's thread, as the remote's service runs it every 50 ms, until
  // a second after the server gave up on the stalled viewer.
  long slowest_call = 0, command_taken_at = -1;
  int calls_while_stuck = 0;
  for (int round = 0; Since() < 20000; ++round) {
    const bool stuck = stuck_from >= 0 && dropped_at < 0;
    const long setup_call = MillisecondsOf([&] { server_.SetSetup(BigSetup(round)); });
    std::vector<WebCommand> commands;
    const long take_call = MillisecondsOf([&] { commands = server_.TakeCommands(); });
    int viewers = 0;
    const long viewers_call = MillisecondsOf([&] { viewers = server_.Viewers(); });
    slowest_call = std::max({slowest_call, setup_call, take_call, viewers_call});
    calls_while_stuck += stuck;
    for (const WebCommand& c : commands)
      if (c.number == 5 && c.value == 33) command_taken_at = Since();
    if (viewers < 2 && dropped_at < 0) dropped_at = Since();
    if (dropped_at >= 0 && Since() - dropped_at > 1000) break;
    std::this_thread::sleep_for(50ms);
  }

  // Left alone, the stalled viewer's socket is ended by the server's own
  // time-outs (never read from: a read could let its write through after all).
  int state = kEstablished;
  for (const long from = Since(); state == kEstablished && Since() - from < 20000;) {
    std::this_thread::sleep_for(100ms);
    state = ServerEndOf(port_, stalled).state;
  }
  const long ended_at = Since();
  done = true;
  worker.join();
  reader.join();
  watcher.join();
  const long stuck = stuck_from, dropped = dropped_at;

  std::printf(
      "write stuck from %ld ms, viewer dropped at %ld ms, its socket ended by %ld ms; "
      "slowest owner call %ld ms; the reading viewer's longest wait for a frame "
      "meanwhile %ld ms\n",
      stuck, dropped, ended_at, slowest_call, LargestGap(frame_times, stuck, dropped));
  // The owner was not held up by the stuck write: calls made while it was
  // pending came back well within the write time-out.
  EXPECT_LT(slowest_call, 1000);
  ASSERT_GE(stuck, 0) << "no write to the stalled viewer ever got stuck";
  ASSERT_GE(dropped, 0) << "the stalled viewer was never dropped";
  EXPECT_EQ(server_.Viewers(), 1);
  EXPECT_GE(calls_while_stuck, 10);
  // A command from the reading viewer got through while the write waited.
  EXPECT_GE(command_taken_at, stuck);
  EXPECT_LT(command_taken_at, dropped);
  // The reading viewer went on getting frames through the stall and after.
  const auto frames_between = [&](long from, long to) {
    return std::count_if(frame_times.begin(), frame_times.end(),
                         [&](long t) { return t >= from && t <= to; });
  };
  EXPECT_GE(frames_between(stuck, dropped), 5);
  EXPECT_LT(LargestGap(frame_times, stuck, dropped), 2000);
  EXPECT_GE(frames_between(dropped, dropped + 1000), 5);
  EXPECT_NE(state, kEstablished) << "the stalled viewer's socket was never ended";
}

TEST_F(WebViewerConcurrencyTest, StopDoesNotWaitOutAStuckWrite) {
  Connection stalled(port_, 4096);
  ASSERT_TRUE(OpenStalled(stalled));
  // The owner pushes setups on a thread of its own, so that the stall is
  // seen here however the owner fares.
  std::atomic<bool> done{false};
  std::thread owner([&] {
    for (int round = 0; !done; ++round) {
      server_.SetSetup(BigSetup(round));
      std::this_thread::sleep_for(50ms);
    }
  });
  StallWatch watch;
  while (!watch.Stuck(Since(), ServerEndOf(port_, stalled).send_queue) && Since() < 10000)
    std::this_thread::sleep_for(50ms);
  const long stuck_at = Since();
  const long stop = MillisecondsOf([&] { server_.Stop(); });
  done = true;
  owner.join();
  std::printf("write stuck at %ld ms, Stop took %ld ms\n", stuck_at, stop);
  ASSERT_LT(stuck_at, 10000) << "no write to the stalled viewer ever got stuck";
  // Nothing waits on the stuck viewer: the server's thread is woken and
  // leaves at once (a generous bound; the stuck write alone would be seconds).
  EXPECT_LT(stop, 1000);
}

}  // namespace
}  // namespace lumiglow
