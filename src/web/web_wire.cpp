/*
 * Reads and writes the HTTP and WebSocket bytes the server handles. It finds where a request head
 * ends and parses it strictly into a method, path, query and up to kMaxHeaders headers, all views
 * into the given head. It computes the handshake's accept value from the client's key. It also
 * takes one client frame at a time from the front of a receive buffer, judged from its header
 * before the payload is kept, and builds unmasked server frames. Parsing rejects rather than
 * repairs: any malformed byte fails the whole request or frame.
 */
#include "web/web_wire.h"

#include <cstring>

namespace lumiglow {
namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-insensitive in ASCII only, as HTTP header names and tokens such as "Upgrade" are compared.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The token characters of HTTP: letters, digits and the listed marks; the NUL check is needed
// because strchr also matches the string's own terminator.
bool TokenChar(char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// Header values allow tab and every byte from space up except DEL, bytes above 0x7f included, but
// no other control character.
bool ValueChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u == '\t' || (u >= 0x20 && u != 0x7f);
}

bool TargetChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u > 0x20 && u < 0x7f;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// SHA-1 (RFC 3174): the WebSocket handshake needs it and nothing else does.
std::array<uint8_t, 20> Sha1(std::string_view text) {
  uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::string data(text);
  const uint64_t bits = static_cast<uint64_t>(text.size()) * 8;
  // Padding: a 0x80 byte, zeros until the length is 56 mod 64, then the bit length big-endian. A
  // 24-byte key plus the 36-byte GUID is 60 bytes, padded to 120 and then 128, so two blocks.
  data += static_cast<char>(0x80);
  while (data.size() % 64 != 56) data += '\0';
  for (int shift = 56; shift >= 0; shift -= 8) data += static_cast<char>((bits >> shift) & 0xff);
  const auto rotate = [](uint32_t v, int n) { return (v << n) | (v >> (32 - n)); };
  for (std::size_t block = 0; block < data.size(); block += 64) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
      w[i] = 0;
      for (int b = 0; b < 4; ++b)
        w[i] = (w[i] << 8) | static_cast<uint8_t>(data[block + static_cast<std::size_t>(i * 4 + b)]);
    }
    for (int i = 16; i < 80; ++i) w[i] = rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
      uint32_t f, k;
      if (i < 20) {
        f = (b & c) | (~b & d);
        k = 0x5A827999;
      } else if (i < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1;
      } else if (i < 60) {
        f = (b & c) | (b & d) | (c & d);
        k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6;
      }
      const uint32_t next = rotate(a, 5) + f + e + k + w[i];
      e = d;
      d = c;
      c = rotate(b, 30);
      b = a;
      a = next;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
  }
  std::array<uint8_t, 20> out{};
  // The digest is the five words in big-endian order: byte i is bits 24 - 8*(i%4) of word i/4.
  for (int i = 0; i < 20; ++i) out[i] = static_cast<uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  return out;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const uint8_t* bytes, std::size_t size) {
  std::string out;
  // Each 3 bytes become 4 digits, and a short last group pads with '='; the 20 SHA-1 bytes give
  // six full groups and one of 2 bytes, so 28 characters ending in one '='.
  for (std::size_t i = 0; i < size; i += 3) {
    const uint32_t v = (static_cast<uint32_t>(bytes[i]) << 16) |
                       (i + 1 < size ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0) |
                       (i + 2 < size ? bytes[i + 2] : 0);
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < size ? kBase64[(v >> 6) & 63] : '=';
    out += i + 2 < size ? kBase64[v & 63] : '=';
  }
  return out;
}

// A key is 16 random bytes in base64: 22 digits and "==".
bool LooksLikeKey(std::string_view key) {
  if (key.size() != 24 || key.substr(22) != "==") return false;
  for (std::size_t i = 0; i < 22; ++i)
    if (std::strchr(kBase64, key[i]) == nullptr || key[i] == '\0') return false;
  // The last digit before "==" carries 2 bits: its low 4 must be clear.
  const std::size_t last = static_cast<std::size_t>(std::strchr(kBase64, key[21]) - kBase64);
  return (last & 15) == 0;
}

}  // namespace

// Returns the first header with that name, ignoring case; duplicate, when given, is set to true on
// a second match but never cleared, so the caller must initialize it.
std::optional<std::string_view> HttpRequest::Header(std::string_view name, bool* duplicate) const {
  std::optional<std::string_view> found;
  for (const HttpHeader& h : headers) {
    if (!SameText(h.name, name)) continue;
    if (found && duplicate != nullptr) *duplicate = true;
    if (!found) found = h.value;
  }
  return found;
}

// Zero means the blank line has not arrived yet; otherwise the length includes the final CRLFCRLF,
// so "GET / HTTP/1.1\r\n\r\n" gives 18.
std::size_t RequestHeadLength(std::string_view bytes) {
  const std::size_t end = bytes.find("\r\n\r\n");
  return end == std::string_view::npos ? 0 : end + 4;
}

std::optional<HttpRequest> ParseRequestHead(std::string_view head) {
  if (head.size() < 4 || head.substr(head.size() - 4) != "\r\n\r\n") return std::nullopt;
  head.remove_suffix(2);  // every line, the last included, now ends in CRLF
  HttpRequest request;
  bool first = true;
  while (!head.empty()) {
    const std::size_t end = head.find("\r\n");
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = head.substr(0, end);
    head.remove_prefix(end + 2);
    // A bare CR or LF inside a line is how requests get smuggled.
    if (line.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    if (first) {
      first = false;
      // The request line must have exactly two spaces: a is the first, b the second, and a missing
      // or third space fails.
      const std::size_t a = line.find(' ');
      const std::size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
      if (b == std::string_view::npos || line.find(' ', b + 1) != std::string_view::npos)
        return std::nullopt;
      request.method = line.substr(0, a);
      const std::string_view target = line.substr(a + 1, b - a - 1);
      const std::string_view version = line.substr(b + 1);
      if (request.method.empty()) return std::nullopt;
      for (const char c : request.method)
        if (!TokenChar(c)) return std::nullopt;
      if (target.empty() || target.front() != '/') return std::nullopt;
      for (const char c : target)
        if (!TargetChar(c)) return std::nullopt;
      if (version != "HTTP/1.1" && version != "HTTP/1.0") return std::nullopt;
      const std::size_t question = target.find('?');
      // The path stops at the first '?', so "/ws?key=ab" gives path "/ws" and query "key=ab";
      // these views point into the caller's bytes, which must outlive the request.
      request.path = target.substr(0, question);
      if (question != std::string_view::npos) request.query = target.substr(question + 1);
      continue;
    }
    // No folded lines, no space before the colon, no control characters.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view name = line.substr(0, colon);
    for (const char c : name)
      if (!TokenChar(c)) return std::nullopt;
    const std::string_view value = line.substr(colon + 1);
    for (const char c : value)
      if (!ValueChar(c)) return std::nullopt;
    // Too many headers fail the whole request rather than dropping the rest.
    if (request.headers.size() >= kMaxHeaders) return std::nullopt;
    request.headers.push_back({name, Trim(value)});
  }
  if (first) return std::nullopt;
  return request;
}

// Looks through a comma-separated header value for an element equal to token, ignoring case and
// surrounding blanks; "keep-alive, Upgrade" has "upgrade".
bool HeaderHasToken(std::string_view value, std::string_view token) {
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    if (SameText(Trim(value.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

std::string WebSocketAccept(std::string_view key) {
  if (!LooksLikeKey(key)) return {};
  // The accept value is base64 of SHA-1 over the key followed by the fixed GUID the WebSocket
  // standard names; a malformed key gives an empty string.
  const auto digest = Sha1(std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11");
  return Base64(digest.data(), digest.size());
}

FrameRead ReadClientFrame(std::string& bytes, std::size_t max_text, ClientFrame& frame) {
  // kMore means the bytes stay as they are until more arrive.
  if (bytes.size() < 2) return FrameRead::kMore;
  const auto b0 = static_cast<uint8_t>(bytes[0]);
  const auto b1 = static_cast<uint8_t>(bytes[1]);
  const bool fin = (b0 & 0x80) != 0;
  const int opcode = b0 & 0x0f;
  // No extension is agreed, so the reserved bits stay clear; a client masks
  // every frame; commands are short, so nothing comes in pieces.
  if ((b0 & 0x70) != 0 || (b1 & 0x80) == 0 || !fin) return FrameRead::kBad;
  const bool control = opcode == kOpClose || opcode == kOpPing || opcode == kOpPong;
  if (opcode != kOpText && !control) return FrameRead::kBad;
  // Control payloads are limited to 125 bytes, so a 126 or 127 length marker on one is kTooLong at
  // once.
  const std::size_t limit = control ? 125 : max_text;
  uint64_t length = b1 & 0x7f;
  std::size_t head = 2;
  if (length == 126) {
    if (control) return FrameRead::kTooLong;
    if (bytes.size() < 4) return FrameRead::kMore;
    length = (static_cast<uint64_t>(static_cast<uint8_t>(bytes[2])) << 8) |
             static_cast<uint8_t>(bytes[3]);
    head = 4;
  } else if (length == 127) {
    if (control) return FrameRead::kTooLong;
    if (bytes.size() < 10) return FrameRead::kMore;
    length = 0;
    for (int i = 2; i < 10; ++i)
      length = (length << 8) | static_cast<uint8_t>(bytes[static_cast<std::size_t>(i)]);
    head = 10;
  }
  // The length is judged before the payload arrives, so an oversized frame fails with only its
  // header buffered: b1 = 0xFE then 0x01 0x00 is a masked 256-byte length, kTooLong when max_text
  // is 200.
  if (length > limit) return FrameRead::kTooLong;
  // The 4-byte mask key follows the length; a frame is taken only once all of it is buffered.
  if (bytes.size() < head + 4 + length) return FrameRead::kMore;
  const std::size_t size = static_cast<std::size_t>(length);
  frame.opcode = opcode;
  frame.payload.assign(bytes, head + 4, size);
  for (std::size_t i = 0; i < size; ++i) frame.payload[i] ^= bytes[head + i % 4];
  // Unmasked with mask byte i mod 4, the frame is then cut from the front, leaving any following
  // frame at the start for the next call.
  bytes.erase(0, head + 4 + size);
  return FrameRead::kFrame;
}

std::string ServerFrame(int opcode, std::string_view payload) {
  std::string out;
  // FIN is always set and nothing is masked: each server message goes out as one frame.
  out += static_cast<char>(0x80 | opcode);
  // Uses the shortest length form, big-endian: below 126 in the second byte, below 65536 as 126
  // plus two bytes, else 127 plus eight; 300 bytes gives 0x7E 0x01 0x2C.
  if (payload.size() < 126) {
    out += static_cast<char>(payload.size());
  } else if (payload.size() < 65536) {
    out += static_cast<char>(126);
    out += static_cast<char>((payload.size() >> 8) & 0xff);
    out += static_cast<char>(payload.size() & 0xff);
  } else {
    out += static_cast<char>(127);
    for (int shift = 56; shift >= 0; shift -= 8)
      out += static_cast<char>((static_cast<uint64_t>(payload.size()) >> shift) & 0xff);
  }
  out.append(payload);
  return out;
}

std::string CloseFrame(int code) {
  // A close payload is the status code as two big-endian bytes, with no reason text.
  const char payload[2] = {static_cast<char>((code >> 8) & 0xff), static_cast<char>(code & 0xff)};
  return ServerFrame(kOpClose, std::string_view(payload, 2));
}

}  // namespace lumiglow
