// Where the web remote listens: "[ADDRESS:]PORT" as --web or setting.dat's WEB
// key gives it. An IPv4 address (127.0.0.1 when none is given) and a port.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumiglow {

struct WebAddress {
  std::string address = "127.0.0.1";
  int port = 0;

  // 127.0.0.0/8: only this machine can reach it (every user of it, though).
  bool Loopback() const;
  bool AnyAddress() const { return address == "0.0.0.0"; }
  // "ADDRESS:PORT", for messages.
  std::string Listening() const { return address + ":" + std::to_string(port); }
};

// Nothing for an empty text; an error message in `error` for a bad one.
std::optional<WebAddress> ParseWebAddress(std::string_view text, std::string& error);

}  // namespace lumiglow
