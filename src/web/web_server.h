// The web remote's server (civetweb): serves the built-in page and pushes the
// light show to each viewer over a WebSocket; commands come back the same way.
// Every request passes the guard first. Threads: civetweb's own for requests
// and sockets, one sender that hands the newest frame on 20 times a second,
// and a writer per viewer, so a viewer that stops reading holds up nobody but
// its own writer; none of them ever holds a lock the worker takes, and no
// write is ever made under the lock the owner's calls take.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "web/web_frame.h"
#include "web/web_guard.h"
#include "web/web_messages.h"

struct mg_context;
struct mg_connection;

namespace lumiglow {

class WebServer {
 public:
  static constexpr int kMaxViewers = 16;
  static constexpr std::size_t kMaxPendingCommands = 64;

  WebServer();
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // False with `error` set when it cannot listen there.
  bool Start(const GuardSettings& guard, std::string& error);
  void Stop();
  bool Running() const { return context_ != nullptr; }

  // Any thread; never blocks.
  FrameMailbox& Frames() { return frames_; }
  // The setup as JSON; sent to every viewer when it differs from the last.
  void SetSetup(std::string json);
  // The commands that came in since the last call, oldest first.
  std::vector<WebCommand> TakeCommands();
  // Called on a web thread when a command has come in.
  void SetWakeUp(std::function<void()> wake_up);
  int Viewers() const;
  uint64_t Refused() const { return refused_.load(); }

 private:
  static int OnRequest(mg_connection* conn, void* self);
  static int OnSocketConnect(const mg_connection* conn, void* self);
  static void OnSocketReady(mg_connection* conn, void* self);
  static int OnSocketData(mg_connection* conn, int bits, char* data, size_t length, void* self);
  static void OnSocketClose(const mg_connection* conn, void* self);

  struct Viewer;
  using Text = std::shared_ptr<const std::string>;

  Verdict Check(const mg_connection* conn) const;
  // False when the viewer could not take it all (gone, or not reading).
  static bool Send(mg_connection* conn, const std::string& text);
  void SenderLoop();
  void WriterLoop(Viewer& viewer);

  GuardSettings guard_;
  mg_context* context_ = nullptr;
  FrameMailbox frames_;
  std::atomic<uint64_t> refused_{0};

  mutable std::mutex mutex_;                 // the fields below; never held while writing
  std::condition_variable news_;             // for the writers
  std::set<const mg_connection*> admitted_;  // from the handshake to the close
  std::map<const mg_connection*, std::unique_ptr<Viewer>> viewers_;  // from ready to the close
  Text setup_ = std::make_shared<const std::string>();
  uint64_t setup_serial_ = 0;
  Text frame_;
  uint64_t frame_serial_ = 0;
  std::deque<WebCommand> commands_;
  std::function<void()> wake_up_;

  std::mutex sender_mutex_;
  std::condition_variable sender_wake_;
  bool stopping_ = false;
  std::thread sender_;
};

}  // namespace lumiglow
