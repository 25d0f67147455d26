// The label each band's threshold bar shows: the band's middle frequency in
// hertz, followed by the unit of the language in use.
#pragma once

#include <array>

namespace lumiglow {

inline constexpr std::array<const char*, 18> kBandLabels = {
    "13 ",  "16 ",  "24 ",  "35 ",   "53 ",   "79 ",   "118 ",  "178 ",  "267 ",
    "400 ", "600 ", "900 ", "1350 ", "2024 ", "3036 ", "4554 ", "6830 ", "10250 "};

}  // namespace lumiglow
