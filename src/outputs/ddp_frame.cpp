/*
 * Turns strip settings and channel states into DDP bytes: address text is parsed and written back,
 * the 18 channels are spread over the strip's pixels in their brightness-scaled colours, and a
 * frame's bytes are cut into numbered packets.
 */
#include "outputs/ddp_frame.h"

#include <algorithm>
#include <charconv>

namespace lumiglow {
namespace {

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::optional<int64_t> WholeNumber(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Nothing unless the whole text is one decimal number that fits int64_t; "", "12x" and "+5" all
  // give nothing.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<DdpTarget> ParseDdpAddress(const std::string& text) {
  const std::string address = Trimmed(text);
  DdpTarget target;
  std::string port_text;
  if (!address.empty() && address.front() == '[') {
    const auto close = address.find(']');
    if (close == std::string::npos) return std::nullopt;
    target.host = address.substr(1, close - 1);
    const std::string rest = address.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port_text = rest.substr(1);
      if (port_text.empty()) return std::nullopt;
    }
  } else {
    const auto colon = address.find(':');
    // Two colons or more: a bare IPv6 address, on the default port.
    if (colon != std::string::npos && address.find(':', colon + 1) == std::string::npos) {
      target.host = address.substr(0, colon);
      port_text = address.substr(colon + 1);
      if (port_text.empty()) return std::nullopt;
    } else {
      target.host = address;
    }
  }
  if (target.host.empty()) return std::nullopt;
  if (!port_text.empty()) {
    const auto port = WholeNumber(port_text);
    if (!port || *port < 1 || *port > 65535) return std::nullopt;
    target.port = static_cast<uint16_t>(*port);
  }
  return target;
}

std::string DdpAddressText(const DdpTarget& target) {
  const bool v6 = target.host.find(':') != std::string::npos;
  // A host with a colon is IPv6 and is bracketed before a port, so ParseDdpAddress reads the text
  // back to the same host and port.
  if (target.port == kDdpPort) return target.host;
  const std::string host = v6 ? "[" + target.host + "]" : target.host;
  return host + ":" + std::to_string(target.port);
}

int ParseDdpPixels(const std::string& text) {
  const auto pixels = WholeNumber(Trimmed(text));
  if (!pixels) return kDdpDefaultPixels;
  // Clamped rather than rejected: "0" gives 1, and a too-large count gives kDdpMaxPixels.
  return static_cast<int>(std::clamp<int64_t>(*pixels, 1, kDdpMaxPixels));
}

int DdpPixelChannel(int pixel, int pixels) {
  // Scales the pixel index into 18 bins starting at 1: with 180 pixels, pixel 0 gives 1, pixel 9
  // gives 1 + 162/180 = 1, pixel 10 gives 2, pixel 179 gives 1 + 3222/180 = 18.
  return 1 + static_cast<int>(int64_t{pixel} * 18 / pixels);
}

std::array<uint8_t, 3> DdpPixelColour(int32_t colour, int brightness) {
  const int level = std::clamp(brightness, 0, 15);
  std::array<uint8_t, 3> rgb{};
  for (int k = 0; k < 3; ++k) {
    const int part = (static_cast<uint32_t>(colour) >> (8 * k)) & 0xFF;
    // Rounds to the nearest level: part 255 at brightness 8 gives (2040 + 7) / 15 = 136.
    rgb[k] = static_cast<uint8_t>((part * level + 7) / 15);
  }
  return rgb;
}

std::vector<uint8_t> DdpPixels(const std::array<int32_t, 19>& channel_states,
                               const std::array<int32_t, 19>& colours, int brightness, int pixels) {
  std::vector<uint8_t> bytes(static_cast<std::size_t>(pixels) * 3, 0);
  // Indexed 1..18 like the channel arrays; unlit entries stay zero, which is black, and each
  // colour is worked out once per channel.
  std::array<std::array<uint8_t, 3>, 19> lit{};
  for (int c = 1; c <= 18; ++c)
    if (channel_states[c] != 0) lit[c] = DdpPixelColour(colours[c], brightness);
  for (int p = 0; p < pixels; ++p)
    std::copy(lit[DdpPixelChannel(p, pixels)].begin(), lit[DdpPixelChannel(p, pixels)].end(),
              bytes.begin() + 3 * p);
  return bytes;
}

std::vector<std::vector<uint8_t>> DdpPackets(const std::vector<uint8_t>& pixel_bytes,
                                             uint8_t sequence) {
  std::vector<std::vector<uint8_t>> packets;
  std::size_t offset = 0;
  // A do-while, so even empty pixel data yields one header-only packet with the push flag set.
  do {
    // 540 pixels (1620 bytes) give a 1440-byte packet at offset 0 and a 180-byte packet at offset
    // 1440 carrying the push flag.
    const std::size_t length = std::min(kDdpMaxData, pixel_bytes.size() - offset);
    const bool last = offset + length == pixel_bytes.size();
    // Only the low four bits of the sequence are kept; the offset is four bytes and the length
    // two, both most significant byte first.
    std::vector<uint8_t> packet = {
        static_cast<uint8_t>(kDdpVersion1 | (last ? kDdpPush : 0)),
        static_cast<uint8_t>(sequence & 0x0F),
        kDdpTypeRgb24,
        kDdpDisplayId,
        static_cast<uint8_t>(offset >> 24),
        static_cast<uint8_t>(offset >> 16),
        static_cast<uint8_t>(offset >> 8),
        static_cast<uint8_t>(offset),
        static_cast<uint8_t>(length >> 8),
        static_cast<uint8_t>(length),
    };
    packet.insert(packet.end(), pixel_bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                  pixel_bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
    packets.push_back(std::move(packet));
    offset += length;
  } while (offset < pixel_bytes.size());
  return packets;
}

uint8_t NextDdpSequence(uint8_t sequence) {
  // Never returns 0: 15 gives 15 % 15 + 1 = 1, and the starting 0 gives 1.
  return static_cast<uint8_t>(sequence % 15 + 1);
}

}  // namespace lumiglow
