// Who may use the web remote: every request is checked before anything is
// served or changed. The Host must name the address the remote listens on
// (a page served under another name could be a rebinding attack), a browser's
// Origin must be the remote's own, only GET without a body is taken, and away
// on every address, loopback included (any local user can reach that), the
// token must come with the request: in the address, or in the cookie the page
// sets.
#pragma once

#include <string>
#include <string_view>

#include "web/web_address.h"

namespace lumiglow {

struct RequestFacts {
  std::string_view method;
  std::string_view query;      // after '?', without it
  const char* host = nullptr;  // the headers, null when absent
  const char* origin = nullptr;
  const char* cookie = nullptr;
  bool has_body = false;  // a Content-Length other than 0, or any Transfer-Encoding
};

struct GuardSettings {
  WebAddress address;
  std::string token;  // empty: every request is refused
};

enum class Verdict { kAllow, kBadHost, kBadOrigin, kNoToken, kTooLarge, kBadMethod };

Verdict CheckRequest(const RequestFacts& request, const GuardSettings& settings);
// The HTTP status a refusal answers with.
int StatusOf(Verdict verdict);
// The cookie that carries the token, named for the port so two remotes on one
// machine keep theirs apart.
std::string TokenCookieName(int port);
// The value of `name` in a query ("a=1&token=x") or cookie ("a=1; b=2") text.
std::string FieldValue(std::string_view text, std::string_view name, char separator);

}  // namespace lumiglow
