// Who gets in: the request checks as a table, for each kind of bind.
#include "web/web_guard.h"

#include <gtest/gtest.h>

#include "web/web_address.h"

namespace lumiglow {
namespace {

// Its 32 characters are the good token. The wrong-token rows change only its last character, so a
// near miss is tested as well as a short token.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

// One request and the verdict its bind must give. A null header field stands for a request without
// that header, as in the "no Host" row.
struct GuardCase {
  const char* name;
  const char* bind;  // as --web takes it
  const char* method;
  const char* query;
  const char* host;
  const char* origin;
  const char* cookie;
  bool body;
  Verdict expected;
};

// Each row's bind is text that ParseWebAddress accepts, so the parse result is used directly. The
// token is kToken for every bind.
GuardSettings SettingsFor(const char* bind) {
  std::string error;
  GuardSettings settings;
  settings.address = *ParseWebAddress(bind, error);
  settings.token = kToken;
  return settings;
}

TEST(WebGuardTest, RequestsAreServedOrRefusedAsTheirBindAsks) {
  // The cookie's name carries the port (lumiglow_8080) and comes after another cookie, so the
  // guard has to pick it out of the header. One row sends lumiglow_8081 to show that another
  // port's cookie is not taken.
  std::string good_query = "token=";
  good_query.append(kToken);
  std::string good_cookie = "x=1; lumiglow_8080=";
  good_cookie.append(kToken);
  const GuardCase cases[] = {
      {"loopback, no token: any local user could be asking", "8080", "GET", "", "127.0.0.1:8080",
       nullptr, nullptr, false, Verdict::kNoToken},
      {"loopback, wrong token", "8080", "GET", "token=0123456789abcdef0123456789abcdee",
       "127.0.0.1:8080", nullptr, nullptr, false, Verdict::kNoToken},
      {"loopback, token in query", "8080", "GET", good_query.c_str(), "127.0.0.1:8080", nullptr,
       nullptr, false, Verdict::kAllow},
      {"loopback by name, token in cookie", "8080", "GET", "", "localhost:8080", nullptr,
       good_cookie.c_str(), false, Verdict::kAllow},
      {"loopback, own origin", "8080", "GET", good_query.c_str(), "127.0.0.1:8080",
       "http://127.0.0.1:8080", nullptr, false, Verdict::kAllow},
      {"rebinding name", "8080", "GET", "", "evil.example:8080", nullptr, nullptr, false,
       Verdict::kBadHost},
      {"other port in Host", "8080", "GET", "", "127.0.0.1:8081", nullptr, nullptr, false,
       Verdict::kBadHost},
      {"Host without port", "8080", "GET", "", "127.0.0.1", nullptr, nullptr, false,
       Verdict::kBadHost},
      {"no Host", "8080", "GET", "", nullptr, nullptr, nullptr, false, Verdict::kBadHost},
      {"other origin", "8080", "GET", "", "127.0.0.1:8080", "http://evil.example", nullptr, false,
       Verdict::kBadOrigin},
      {"origin on another port", "8080", "GET", "", "127.0.0.1:8080", "http://127.0.0.1:9999",
       nullptr, false, Verdict::kBadOrigin},
      {"null origin", "8080", "GET", "", "127.0.0.1:8080", "null", nullptr, false,
       Verdict::kBadOrigin},
      {"POST", "8080", "POST", "", "127.0.0.1:8080", nullptr, nullptr, true, Verdict::kBadMethod},
      {"GET with a body, even with the token", "8080", "GET", good_query.c_str(), "127.0.0.1:8080",
       nullptr, nullptr, true, Verdict::kTooLarge},
      {"any address, no token", "0.0.0.0:8080", "GET", "", "192.168.1.5:8080", nullptr, nullptr, false,
       Verdict::kNoToken},
      {"any address, no token from loopback", "0.0.0.0:8080", "GET", "", "127.0.0.1:8080", nullptr,
       nullptr, false, Verdict::kNoToken},
      {"any address, wrong token", "0.0.0.0:8080", "GET", "token=0123456789abcdef0123456789abcdee",
       "127.0.0.1:8080", nullptr, nullptr, false, Verdict::kNoToken},
      {"any address, short token", "0.0.0.0:8080", "GET", "token=0123", "127.0.0.1:8080", nullptr,
       nullptr, false, Verdict::kNoToken},
      {"any address, token in query", "0.0.0.0:8080", "GET", good_query.c_str(), "192.168.1.5:8080",
       nullptr, nullptr, false, Verdict::kAllow},
      {"any address, token in cookie", "0.0.0.0:8080", "GET", "", "rack.local:8080", nullptr,
       good_cookie.c_str(), false, Verdict::kAllow},
      {"any address, cookie of another port", "0.0.0.0:8080", "GET", "", "rack.local:8080", nullptr,
       "lumiglow_8081=0123456789abcdef0123456789abcdef", false, Verdict::kNoToken},
      {"any address, odd Host", "0.0.0.0:8080", "GET", good_query.c_str(), "a b:8080", nullptr,
       nullptr, false, Verdict::kBadHost},
      {"one address, other Host", "192.168.1.5:8080", "GET", good_query.c_str(), "192.168.1.6:8080",
       nullptr, nullptr, false, Verdict::kBadHost},
      {"one address, its Host", "192.168.1.5:8080", "GET", good_query.c_str(), "192.168.1.5:8080",
       "http://192.168.1.5:8080", nullptr, false, Verdict::kAllow},
  };
  for (const GuardCase& c : cases) {
    // Built fresh for each row, so no field carries over from one case into the next.
    RequestFacts facts;
    facts.method = c.method;
    facts.query = c.query;
    facts.host = c.host;
    facts.origin = c.origin;
    facts.cookie = c.cookie;
    facts.has_body = c.body;
    EXPECT_EQ(CheckRequest(facts, SettingsFor(c.bind)), c.expected) << c.name;
  }
}

TEST(WebGuardTest, AddressesParseAsTheCommandLineGivesThem) {
  struct Case {
    const char* text;
    const char* address;  // null: refused
    int port;
    bool loopback;
  };
  const Case cases[] = {
      {"8080", "127.0.0.1", 8080, true},
      {"0.0.0.0:80", "0.0.0.0", 80, false},
      {"localhost:9000", "127.0.0.1", 9000, true},
      {" 127.0.0.2:1 \r", "127.0.0.2", 1, true},
      {"192.168.0.9:65535", "192.168.0.9", 65535, false},
      {"0", nullptr, 0, false},
      {"65536", nullptr, 0, false},
      {"host.example:80", nullptr, 0, false},
      {"[::1]:80", nullptr, 0, false},
      {"80x", nullptr, 0, false},
      {":80", nullptr, 0, false},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto parsed = ParseWebAddress(c.text, error);
    if (c.address == nullptr) {
      EXPECT_FALSE(parsed) << c.text;
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    ASSERT_TRUE(parsed) << c.text << ": " << error;
    EXPECT_EQ(parsed->address, c.address) << c.text;
    EXPECT_EQ(parsed->port, c.port) << c.text;
    EXPECT_EQ(parsed->Loopback(), c.loopback) << c.text;
  }
  // Blank text means the remote is off: it gives no address and also no error, while refused text
  // must come with an error.
  std::string error;
  EXPECT_FALSE(ParseWebAddress("  ", error));  // empty: the remote is off
  EXPECT_TRUE(error.empty());
}

}  // namespace
}  // namespace lumiglow
