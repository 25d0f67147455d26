// The DMX numbers the boxes and the output share: a universe of 512 slots, the
// 18 channels on consecutive slots from the start slot.
#pragma once

#include <cstdint>

namespace lumiglow {

inline constexpr int kDmxUniverseSize = 512;
inline constexpr int kDmxMaxStart = kDmxUniverseSize - 18 + 1;  // 495: all 18 slots fit

inline constexpr uint32_t kDmxMaxUniverse = 2147483647;  // what a window spin box holds

}  // namespace lumiglow
