// The bytes the server takes: request heads and client frames, each as a
// table of what a browser sends beside what an attacker might.
#include "web/web_wire.h"

#include <gtest/gtest.h>

#include "web_client.h"

namespace lumiglow {
namespace {

using webtest::RawFrame;

// Each case feeds ReadClientFrame with a 64-byte limit on text and gives the expected verdict;
// opcode and payload are checked only when a whole frame comes back. RawFrame takes the first
// header byte, the declared length and the payload, and a fourth argument of false leaves the
// frame unmasked.
TEST(WebWireTest, ClientFramesAreJudgedFromTheirHeader) {
  struct Case {
    const char* name;
    std::string bytes;
    FrameRead expected;
    int opcode;
    std::string payload;
  };
  // Eight bytes long, so it matches the declared length of 8 in the cases that carry it.
  const std::string command = "set 19 2";
  // A masked 8-byte frame is 2 header bytes, 4 mask bytes and 8 payload bytes, 14 in all: cutting
  // at 1, 4 or 9 bytes leaves it incomplete at each stage. The 64-byte limit puts 65 just over it,
  // and 126 is over the 125 bytes WebSocket allows any control frame.
  const Case cases[] = {
      {"a command", RawFrame(0x81, 8, command), FrameRead::kFrame, kOpText, command},
      {"the longest command", RawFrame(0x81, 64, std::string(64, 'x')), FrameRead::kFrame, kOpText,
       std::string(64, 'x')},
      {"a ping", RawFrame(0x89, 3, "abc"), FrameRead::kFrame, kOpPing, "abc"},
      {"a close", RawFrame(0x88, 2, "\x03\xe8"), FrameRead::kFrame, kOpClose, "\x03\xe8"},
      {"half a header", RawFrame(0x81, 8, command).substr(0, 1), FrameRead::kMore, 0, ""},
      {"a header without its mask key", RawFrame(0x81, 8, command).substr(0, 4), FrameRead::kMore, 0,
       ""},
      {"a command cut short", RawFrame(0x81, 8, command).substr(0, 9), FrameRead::kMore, 0, ""},
      // Too long, told from the header alone: no payload has come.
      {"65 bytes of text", RawFrame(0x81, 65, ""), FrameRead::kTooLong, 0, ""},
      {"16 MB declared", RawFrame(0x81, 16 << 20, ""), FrameRead::kTooLong, 0, ""},
      {"0x7FFF0000 declared", RawFrame(0x81, 0x7FFF0000, ""), FrameRead::kTooLong, 0, ""},
      {"2^63 declared", RawFrame(0x81, uint64_t{1} << 63, ""), FrameRead::kTooLong, 0, ""},
      {"a ping of 126", RawFrame(0x89, 126, ""), FrameRead::kTooLong, 0, ""},
      {"a ping of 70000", RawFrame(0x89, 70000, ""), FrameRead::kTooLong, 0, ""},
      {"a pong of 126", RawFrame(0x8a, 126, ""), FrameRead::kTooLong, 0, ""},
      // Not what a browser sends.
      {"unmasked", RawFrame(0x81, 8, command, false), FrameRead::kBad, 0, ""},
      {"unmasked, told from two bytes", RawFrame(0x81, 8, command, false).substr(0, 2),
       FrameRead::kBad, 0, ""},
      {"RSV1", RawFrame(0xc1, 8, command), FrameRead::kBad, 0, ""},
      {"RSV2", RawFrame(0xa1, 8, command), FrameRead::kBad, 0, ""},
      {"RSV3", RawFrame(0x91, 8, command), FrameRead::kBad, 0, ""},
      {"binary", RawFrame(0x82, 8, command), FrameRead::kBad, 0, ""},
      {"first of pieces", RawFrame(0x01, 3, "set"), FrameRead::kBad, 0, ""},
      {"continuation", RawFrame(0x80, 3, "set"), FrameRead::kBad, 0, ""},
      {"fragmented ping", RawFrame(0x09, 1, "a"), FrameRead::kBad, 0, ""},
      {"reserved opcode", RawFrame(0x83, 1, "a"), FrameRead::kBad, 0, ""},
      {"reserved control opcode", RawFrame(0x8b, 1, "a"), FrameRead::kBad, 0, ""},
  };
  // Verdicts other than kFrame must leave the input untouched, so a later read can start again
  // from the same bytes once more arrive.
  for (const Case& c : cases) {
    // Whole frames get "rest" behind them to prove exactly one frame is taken. Other cases stay
    // bare, since extra bytes would change them: after half a header, the 'r' of "rest" would
    // become the second header byte.
    std::string bytes = c.bytes + "rest";
    if (c.expected != FrameRead::kFrame) bytes = c.bytes;
    const std::size_t before = bytes.size();
    ClientFrame frame;
    // ASSERT stops at the first wrong verdict, since the opcode and payload checks below would
    // mean nothing after it.
    ASSERT_EQ(ReadClientFrame(bytes, 64, frame), c.expected) << c.name;
    if (c.expected == FrameRead::kFrame) {
      EXPECT_EQ(frame.opcode, c.opcode) << c.name;
      EXPECT_EQ(frame.payload, c.payload) << c.name;
      EXPECT_EQ(bytes, "rest") << c.name;  // exactly one frame taken
    } else {
      EXPECT_EQ(bytes.size(), before) << c.name;
    }
  }
}

// ParseRequestHead returns an empty optional for any head it refuses. The table pairs heads a
// browser sends with ones that break the request-line or header syntax.
TEST(WebWireTest, RequestHeadsAreTakenOnlyWellFormed) {
  struct Case {
    const char* name;
    std::string head;
    bool taken;
  };
  // The NUL case passes its length, 27, so the string keeps the NUL; built from the bare literal
  // it would end there.
  const Case cases[] = {
      {"a page", "GET /?token=ab HTTP/1.1\r\nHost: a:1\r\nAccept: */*\r\n\r\n", true},
      {"HTTP/1.0", "GET / HTTP/1.0\r\n\r\n", true},
      {"spaces around a value", "GET / HTTP/1.1\r\nHost:   a:1  \r\n\r\n", true},
      {"no version", "GET /\r\n\r\n", false},
      {"HTTP/2", "GET / HTTP/2.0\r\n\r\n", false},
      {"two spaces", "GET  / HTTP/1.1\r\n\r\n", false},
      {"absolute target", "GET http://a/ HTTP/1.1\r\n\r\n", false},
      {"space in target", "GET /a b HTTP/1.1\r\n\r\n", false},
      {"bare LF inside", "GET / HTTP/1.1\r\nHost: a\nX: b\r\n\r\n", false},
      {"bare CR inside", "GET / HTTP/1.1\r\nHost: a\rX: b\r\n\r\n", false},
      {"folded line", "GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n", false},
      {"space before the colon", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", false},
      {"no colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", false},
      {"empty name", "GET / HTTP/1.1\r\n: a\r\n\r\n", false},
      {"NUL in a value", std::string("GET / HTTP/1.1\r\nX: a\0b\r\n\r\n", 27), false},
      {"method with a slash", "G/T / HTTP/1.1\r\n\r\n", false},
      {"not ended", "GET / HTTP/1.1\r\n", false},
  };
  for (const Case& c : cases) {
    const auto request = ParseRequestHead(c.head);
    EXPECT_EQ(request.has_value(), c.taken) << c.name;
  }
  // The loop runs from 0 through kMaxHeaders, adding one header more than the limit.
  std::string many = "GET / HTTP/1.1\r\n";
  for (std::size_t i = 0; i <= kMaxHeaders; ++i) many += "X" + std::to_string(i) + ": 1\r\n";
  EXPECT_FALSE(ParseRequestHead(many + "\r\n")) << "too many headers";

  // The same header appears twice under different case: Header matches the name without regard to
  // case, returns the first value and reports the repeat through its flag.
  const auto request =
      ParseRequestHead("GET /ws?token=ab&x=1 HTTP/1.1\r\nhost: a:1\r\nHOST: b:1\r\n\r\n");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->path, "/ws");
  EXPECT_EQ(request->query, "token=ab&x=1");
  bool twice = false;
  EXPECT_EQ(request->Header("Host", &twice), "a:1");
  EXPECT_TRUE(twice);
  // The head runs through the blank line: 14 bytes of request line plus two CRLFs is 18, and the
  // body is not counted. An unfinished head gives 0.
  EXPECT_EQ(RequestHeadLength("GET / HTTP/1.1\r\n\r\nbody"), 18u);
  EXPECT_EQ(RequestHeadLength("GET / HTTP/1.1\r\n\r"), 0u);
}

TEST(WebWireTest, TheHandshakeAnswersItsKey) {
  // The example of RFC 6455, section 1.3.
  EXPECT_EQ(WebSocketAccept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  // Keys that are empty, wrongly padded, with a changed last character or with a character outside
  // base64 are all answered with an empty string.
  for (const char* bad : {"", "dGhlIHNhbXBsZSBub25jZQ=", "dGhlIHNhbXBsZSBub25jZQ===",
                          "dGhlIHNhbXBsZSBub25jZR==", "dGhlIHNhbXBsZSBub25j!Q=="})
    EXPECT_EQ(WebSocketAccept(bad), "") << bad;
  // The token must match a whole comma-separated item, ignoring case, so "Upgraded" does not count
  // as "upgrade".
  EXPECT_TRUE(HeaderHasToken("keep-alive, Upgrade", "upgrade"));
  EXPECT_FALSE(HeaderHasToken("keep-alive, Upgraded", "upgrade"));
}

}  // namespace
}  // namespace lumiglow
