/*
 * Runs the web remote for the program. ChooseWebAddress picks where to listen, and Start loads the
 * token and starts the server. The worker calls PublishFrame, and the owner thread calls Service
 * to carry out queued commands through the same control events as the window. Service and
 * RefreshSetup read and change the controls, so they belong on the owner thread. The setup is
 * rebuilt after commands and at least every 500 ms, and only a changed one reaches the viewers.
 */
#include "web/web_remote.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "engine/engine.h"
#include "settings/languages.h"
#include "settings/pref_file.h"
#include "texts/terminal_lines.h"
#include "web/web_token.h"

namespace lumiglow {
namespace {

constexpr std::chrono::milliseconds kSetupPeriod{500};

// The address another machine would use: the first of this machine's own.
std::string ReachableAddress() {
  std::string found = "127.0.0.1";
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN];
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) == nullptr) continue;
    if (std::string(text).rfind("127.", 0) == 0) continue;
    found = text;
    break;
  }
  freeifaddrs(list);
  return found;
}

std::string CurrentFolder() {
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
}

}  // namespace

std::optional<WebAddress> ChooseWebAddress(const std::string& requested, std::string& error) {
  if (!requested.empty()) return ParseWebAddress(requested, error);
  OpenPrefFile("setting.dat");
  SelectPrefGroup("");
  const std::string text = ReadPrefText("WEB", "");
  ClosePrefFile();
  // Someone else's folder (root run on a user's files, say) must not decide
  // where this user's process listens.
  struct stat info {};
  // The owner check applies only when a WEB key was found; a setting.dat that stat cannot see goes
  // on to be parsed.
  if (!text.empty() && ::stat("setting.dat", &info) == 0 && info.st_uid != ::geteuid()) {
    error =
        "setting.dat belongs to another user: its WEB key is ignored (--web still opens the "
        "web remote)";
    return std::nullopt;
  }
  return ParseWebAddress(text, error);
}

WebRemote::WebRemote(Engine& engine, std::string source, ControlEvent on_event)
    : engine_(engine), source_(std::move(source)), on_event_(std::move(on_event)) {}

bool WebRemote::Start(const WebAddress& address, std::string& error) {
  // Loopback too: every local user can reach a loopback port.
  GuardSettings guard;
  guard.address = address;
  guard.token = LoadOrMakeWebToken(CurrentFolder(), error);
  if (guard.token.empty()) return false;
  // The setup is built before the server starts, so the first page that connects already finds
  // one.
  RefreshSetup();
  if (!server_.Start(guard, error)) return false;
  const std::string host = address.AnyAddress() ? ReachableAddress() : address.address;
  url_ = "http://" + host + ":" + std::to_string(address.port) + "/?token=" + guard.token;
  SayOnTerminal("web remote at " + url_);
  return true;
}

void WebRemote::PublishFrame() {
  if (server_.Running()) server_.Frames().Publish(TakeWebFrame(engine_));
}

void WebRemote::Service() {
  if (!server_.Running()) return;
  Controls& controls = engine_.Ui();
  const auto commands = server_.TakeCommands();
  for (const WebCommand& command : commands) {
    if (!WebCommandFits(controls, command)) continue;
    const int n = command.number;
    if (command.text) {
      if (controls.Text(n) == *command.text) continue;
      controls.SetText(n, *command.text);
      on_event_(n);
      continue;
    }
    // A push button has no state to set; the press is the event itself.
    if (controls.Kind(n) == ControlKind::kPushButton) {
      on_event_(n);
      continue;
    }
    const int before = controls.State(n);
    controls.SetState(n, command.value);
    // The event runs only when the state read back differs from before, so asking for the current
    // value raises nothing.
    if (controls.State(n) != before) on_event_(n);
  }
  if (!commands.empty() || std::chrono::steady_clock::now() >= next_setup_) RefreshSetup();
}

void WebRemote::RefreshSetup() {
  next_setup_ = std::chrono::steady_clock::now() + kSetupPeriod;
  const std::string language = ChosenLanguage(engine_.Ui()).value_or("");
  if (language != language_) {
    language_ = language;
    // Texts are read again only when the chosen language differs from the last one seen; language_
    // starts as "\n", marking none read yet.
    texts_ = language.empty() ? BuiltInWebTexts() : ReadWebTexts(language + ".lng");
  }
  server_.SetSetup(SetupJson(GatherWebSetup(engine_, texts_, source_)));
}

}  // namespace lumiglow
