// The web remote's server: serves the built-in page and pushes the light show
// to each viewer over a WebSocket; commands come back the same way. One thread
// of its own runs every connection without blocking (web_wire reads the
// bytes), so a client that sends slowly or stops reading holds up nobody:
//  - a request head must be complete within kHeadDeadline and kMaxRequestHead;
//  - at most kMaxConnections are open, kMaxPerAddress from one address; a new
//    one pushes out the oldest that still has not sent its head;
//  - a frame is judged from its header, so no payload over the command limit
//    is ever kept;
//  - a viewer is pinged; one that neither answers nor takes what it is sent
//    is dropped within kViewerSilence;
//  - viewer kMaxViewers + 1 is answered 503.
// The owner's calls and the worker's Publish never wait on a client.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "web/web_frame.h"
#include "web/web_guard.h"
#include "web/web_messages.h"

namespace lumiglow {

class WebServer {
 public:
  static constexpr int kMaxViewers = 16;
  static constexpr int kMaxConnections = 128;
  static constexpr int kMaxPerAddress = 64;
  static constexpr std::size_t kMaxPendingCommands = 64;
  static constexpr std::chrono::milliseconds kHeadDeadline{3000};
  static constexpr std::chrono::milliseconds kPingEvery{2000};
  static constexpr std::chrono::milliseconds kViewerSilence{7000};

  WebServer();
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // False with `error` set when it cannot listen there. `guard.token` must be
  // set: without it every request is refused.
  bool Start(const GuardSettings& guard, std::string& error);
  // Back within a poll's time (25 ms) or so; the port is free at once.
  void Stop();
  bool Running() const { return listener_ >= 0; }

  // Any thread; never blocks.
  FrameMailbox& Frames() { return frames_; }
  // The setup as JSON; sent to every viewer when it differs from the last.
  void SetSetup(std::string json);
  // The commands that came in since the last call, oldest first.
  std::vector<WebCommand> TakeCommands();
  // Called on the server's thread when a command has come in.
  void SetWakeUp(std::function<void()> wake_up);
  int Viewers() const;
  uint64_t Refused() const { return refused_.load(); }

 private:
  struct Connection;
  using Clock = std::chrono::steady_clock;
  using Text = std::shared_ptr<const std::string>;

  void Loop();
  void Accept(Clock::time_point now);
  void Receive(Connection& c, Clock::time_point now);
  void OnHead(Connection& c, std::string_view head, Clock::time_point now);
  void OnFrames(Connection& c);
  void Answer(Connection& c, int status, std::string_view type, std::string_view body,
              const std::string& extra_headers = {});
  void Refuse(Connection& c, int status);
  void Fail(Connection& c, int close_code);
  void Refill(Connection& c, Clock::time_point now);
  void Flush(Connection& c, Clock::time_point now);
  void CheckTimes(Connection& c, Clock::time_point now);
  void Drop(Connection& c);
  void Wake();

  GuardSettings guard_;
  int listener_ = -1;
  int wake_fd_ = -1;
  // Wake may come from any thread while Stop closes the descriptor: one lock
  // for the descriptor alone (its write never blocks).
  std::mutex wake_mutex_;
  FrameMailbox frames_;
  std::atomic<uint64_t> refused_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;

  // The server thread's own.
  std::vector<std::unique_ptr<Connection>> connections_;
  Text frame_ = std::make_shared<const std::string>();
  uint64_t frame_serial_ = 0;
  uint64_t frame_seen_ = 0;

  mutable std::mutex mutex_;  // the fields below; never held during a system call on a socket
  Text setup_ = std::make_shared<const std::string>();
  uint64_t setup_serial_ = 0;
  std::deque<WebCommand> commands_;
  std::function<void()> wake_up_;
  int viewers_ = 0;
};

}  // namespace lumiglow
