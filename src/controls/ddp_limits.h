// The pixel counts the strip's box and the DDP output share.
#pragma once

namespace lumiglow {

inline constexpr int kDdpDefaultPixels = 180;
// A 128 x 128 matrix; more would not arrive 20 times a second on most links.
inline constexpr int kDdpMaxPixels = 16384;

}  // namespace lumiglow
