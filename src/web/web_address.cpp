/*
 * Parses "[ADDRESS:]PORT" into a WebAddress. The address must be IPv4 dotted text, "localhost" is
 * accepted, and the port must be within 1..65535. Loopback reports whether the address lies in the
 * 127.x range.
 */
#include "web/web_address.h"

#include <arpa/inet.h>

#include <charconv>

namespace lumiglow {

bool WebAddress::Loopback() const {
  return address.rfind("127.", 0) == 0;
}

std::optional<WebAddress> ParseWebAddress(std::string_view text, std::string& error) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  WebAddress result;
  std::string_view port_text = text;
  // The last colon splits address from port. With no colon, the whole text is the port and the
  // address stays 127.0.0.1.
  const std::size_t colon = text.rfind(':');
  if (colon != std::string_view::npos) {
    result.address = std::string(text.substr(0, colon));
    port_text = text.substr(colon + 1);
    if (result.address == "localhost") result.address = "127.0.0.1";
    in_addr parsed{};
    if (inet_pton(AF_INET, result.address.c_str(), &parsed) != 1) {
      error = "web address '" + std::string(text) + "' needs an IPv4 address, as 0.0.0.0:8080";
      return std::nullopt;
    }
  }
  int port = 0;
  const auto [end, ec] =
      std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  // The whole text must be digits: "80x", "0" and "70000" all fail.
  if (ec != std::errc() || end != port_text.data() + port_text.size() || port < 1 || port > 65535) {
    error = "web port '" + std::string(port_text) + "' is not a port number (1..65535)";
    return std::nullopt;
  }
  result.port = port;
  return result;
}

}  // namespace lumiglow
