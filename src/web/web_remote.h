// The web remote as the program runs it: where it listens (--web, else
// setting.dat's WEB key), the token it asks on every address, the frames it is fed,
// and the commands it carries out on the thread that owns the controls,
// through the same control events as the window's own controls.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "web/web_address.h"
#include "web/web_server.h"
#include "web/web_texts.h"

namespace lumiglow {

class Engine;

// `requested` is --web's value; when empty, the WEB key of setting.dat in the
// current directory (read only), unless another user owns that file. Nothing
// when the remote is off; nothing with `error` set when the text is bad or
// the file is not the user's.
std::optional<WebAddress> ChooseWebAddress(const std::string& requested, std::string& error);

class WebRemote {
 public:
  // Runs the control event of control `number` after its state changed, on
  // the owner's thread, as the window's own control would.
  using ControlEvent = std::function<void(int number)>;

  WebRemote(Engine& engine, std::string source, ControlEvent on_event);
  ~WebRemote() { Stop(); }
  WebRemote(const WebRemote&) = delete;
  WebRemote& operator=(const WebRemote&) = delete;

  // Owner thread, in the data folder. Prints the address to open on standard
  // error. False with `error` set when it cannot listen or keep its token.
  bool Start(const WebAddress& address, std::string& error);
  void Stop() { server_.Stop(); }
  bool Running() const { return server_.Running(); }

  // Any thread (the worker after each cycle); never waits.
  void PublishFrame();
  // Owner thread, every 50 ms or so: carries out the commands that came in
  // and sends a changed setup.
  void Service();

  WebServer& Server() { return server_; }
  const std::string& Url() const { return url_; }

 private:
  void RefreshSetup();

  Engine& engine_;
  std::string source_;
  ControlEvent on_event_;
  WebServer server_;
  WebTexts texts_;
  std::string language_ = "\n";  // no language read yet
  std::string url_;
  std::chrono::steady_clock::time_point next_setup_{};
};

}  // namespace lumiglow
