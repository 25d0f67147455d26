// DDP (the Distributed Display Protocol that WLED, xLights and Falcon
// controllers take on UDP port 4048): where the pixels of a strip come from,
// and the packets one frame of them travels in. Pure logic, no sockets.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "controls/ddp_limits.h"

namespace lumiglow {

inline constexpr uint16_t kDdpPort = 4048;
inline constexpr std::size_t kDdpHeaderSize = 10;
inline constexpr std::size_t kDdpMaxData = 1440;  // 480 pixels: fits one Ethernet frame

// Header bytes as controllers read them.
inline constexpr uint8_t kDdpVersion1 = 0x40;
inline constexpr uint8_t kDdpPush = 0x01;
inline constexpr uint8_t kDdpTypeRgb24 = 0x0B;  // RGB, 8 bits an element
inline constexpr uint8_t kDdpDisplayId = 1;     // the controller's default output

// One strip: where it is and how many pixels it has.
struct DdpTarget {
  std::string host;  // a name or an address as written (IPv6 without brackets)
  uint16_t port = kDdpPort;
  int pixels = kDdpDefaultPixels;
  bool operator==(const DdpTarget&) const = default;
};

// HOST, HOST:PORT, [IPv6] or [IPv6]:PORT; surrounding blanks ignored. Nothing
// for an empty text, an empty host or a port outside 1..65535.
std::optional<DdpTarget> ParseDdpAddress(const std::string& text);
// The address as DDP = ... is written: the port only when it is not 4048.
std::string DdpAddressText(const DdpTarget& target);
// DDP_PIXELS as read: not a number gives 180, others are held at 1..16384.
int ParseDdpPixels(const std::string& text);

// Channel 1..18 of pixel p of n: the strip cut into 18 runs as even as whole
// pixels allow.
int DdpPixelChannel(int pixel, int pixels);

// `colour`: red + 256 * green + 65536 * blue, as LedColor.dat holds it;
// `brightness`: BrightBar's position 0..15 (15: the colour as it is).
std::array<uint8_t, 3> DdpPixelColour(int32_t colour, int brightness);

// The RGB bytes of a strip: a lit channel's pixels in that channel's colour
// (`colours[1..18]`), an unlit channel's black.
std::vector<uint8_t> DdpPixels(const std::array<int32_t, 19>& channel_states,
                               const std::array<int32_t, 19>& colours, int brightness, int pixels);

// The packets of one frame: each a 10-byte header and at most 1440 bytes of
// data, the byte offset of its data in the header, the push flag on the last.
// `sequence`: 1..15, the same in every packet of the frame.
std::vector<std::vector<uint8_t>> DdpPackets(const std::vector<uint8_t>& pixel_bytes,
                                             uint8_t sequence);

// The sequence number after `sequence`: 1..15 and round again (0 means none).
uint8_t NextDdpSequence(uint8_t sequence);

}  // namespace lumiglow
