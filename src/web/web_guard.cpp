/*
 * Decides whether one HTTP request may reach the web remote. CheckRequest runs its checks in a
 * fixed order (Host, Origin, method, body, token), and the first that fails is the Verdict that
 * StatusOf turns into a status. The token is looked for in the query first, then in the cookie
 * that TokenCookieName names.
 */
#include "web/web_guard.h"

#include <cctype>

#include "web/web_token.h"

namespace lumiglow {
namespace {

// Equal length and equal bytes after ASCII lower-casing, so "LocalHost" matches "localhost";
// nothing else is folded.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool NameCharacters(std::string_view name) {
  // Only letters, digits and '.', '-', '[', ']', ':' pass, at most 253 of them; this is all that
  // is asked of the Host when listening on every address.
  if (name.empty() || name.size() > 253) return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '[' &&
        c != ']' && c != ':')
      return false;
  return true;
}

bool HostAllowed(std::string_view host, const WebAddress& address) {
  // The port follows the last colon. A ']' after that colon means the colon is inside an IPv6
  // literal with no port, so "[::1]" is refused while "[::1]:8080" goes on.
  const std::size_t colon = host.rfind(':');
  if (colon == std::string_view::npos || host.find(']', colon) != std::string_view::npos)
    return false;
  if (host.substr(colon + 1) != std::to_string(address.port)) return false;
  const std::string_view name = host.substr(0, colon);
  if (address.AnyAddress()) return NameCharacters(name);
  if (SameText(name, address.address)) return true;
  return address.Loopback() && SameText(name, "localhost");
}

}  // namespace

std::string FieldValue(std::string_view text, std::string_view name, char separator) {
  while (!text.empty()) {
    std::size_t end = text.find(separator);
    std::string_view field = text.substr(0, end);
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    // The name must match exactly and be followed by '='. For "a=1; lumiglow_8080=xyz" with ';',
    // the second field loses its leading space and gives "xyz". "tokenx=1" never matches "token",
    // and the first match wins.
    if (field.size() > name.size() && field.substr(0, name.size()) == name &&
        field[name.size()] == '=')
      return std::string(field.substr(name.size() + 1));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return {};
}

std::string TokenCookieName(int port) {
  return "lumiglow_" + std::to_string(port);
}

Verdict CheckRequest(const RequestFacts& request, const GuardSettings& settings) {
  if (request.host == nullptr || !HostAllowed(request.host, settings.address))
    return Verdict::kBadHost;
  if (request.origin != nullptr &&
      std::string_view(request.origin) != "http://" + std::string(request.host))
    return Verdict::kBadOrigin;
  if (request.method != "GET") return Verdict::kBadMethod;
  if (request.has_body) return Verdict::kTooLarge;
  std::string given = FieldValue(request.query, "token", '&');
  if (given.empty() && request.cookie != nullptr)
    given = FieldValue(request.cookie, TokenCookieName(settings.address.port), ';');
  return TokensMatch(given, settings.token) ? Verdict::kAllow : Verdict::kNoToken;
}

int StatusOf(Verdict verdict) {
  switch (verdict) {
    case Verdict::kAllow:
      return 200;
    case Verdict::kBadHost:
      return 421;
    case Verdict::kBadOrigin:
      return 403;
    case Verdict::kNoToken:
      return 401;
    case Verdict::kTooLarge:
      return 413;
    case Verdict::kBadMethod:
      return 405;
  }
  return 400;
}

}  // namespace lumiglow
