// The bytes of HTTP/1.1 and WebSocket as the web remote reads and writes them.
// Strict on purpose: a request head or a client frame that is anything but
// what a browser sends is refused, and a frame's length is judged from its
// header, before any of its payload is kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumiglow {

inline constexpr std::size_t kMaxRequestHead = 8192;
inline constexpr std::size_t kMaxHeaders = 48;

struct HttpHeader {
  std::string_view name;
  std::string_view value;  // without the spaces around it
};

// Views into the head it was parsed from.
struct HttpRequest {
  std::string_view method;
  std::string_view path;   // the target before '?'
  std::string_view query;  // after '?', without it
  std::vector<HttpHeader> headers;

  // The one value of a header; null when absent, `duplicate` set when it
  // comes more than once.
  std::optional<std::string_view> Header(std::string_view name, bool* duplicate = nullptr) const;
};

// The length of the head up to and including its blank line; 0 while it is
// not complete.
std::size_t RequestHeadLength(std::string_view bytes);
// Nothing for a head that is not a well-formed HTTP/1.0 or 1.1 request.
std::optional<HttpRequest> ParseRequestHead(std::string_view head);

// True when a comma-separated header value holds `token` (any case).
bool HeaderHasToken(std::string_view value, std::string_view token);

// The Sec-WebSocket-Accept for a Sec-WebSocket-Key; empty for a key that is
// not 16 bytes in base64.
std::string WebSocketAccept(std::string_view key);

enum WebSocketOpcode : int { kOpText = 1, kOpBinary = 2, kOpClose = 8, kOpPing = 9, kOpPong = 10 };

struct ClientFrame {
  int opcode = 0;
  std::string payload;  // unmasked
};

enum class FrameRead {
  kMore,     // not complete yet; nothing taken
  kFrame,    // one frame taken from the front of the bytes
  kBad,      // not a frame a browser sends: unmasked, reserved bits, fragmented, binary...
  kTooLong,  // a text longer than allowed, or a control frame over 125 bytes
};

// Takes the first frame off `bytes` when it is complete. A text frame may
// carry at most `max_text` bytes; that is decided from the header alone.
FrameRead ReadClientFrame(std::string& bytes, std::size_t max_text, ClientFrame& frame);

// A server frame (never masked, never fragmented).
std::string ServerFrame(int opcode, std::string_view payload);
// A close frame with a status code.
std::string CloseFrame(int code);

}  // namespace lumiglow
