#include "engine/band_analysis.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/band_table.h"
#include "engine/round_even.h"
#include "engine/shared_state.h"

namespace lumiglow {

namespace {

constexpr int Width(int band) { return kBandFirst[band + 1] - kBandFirst[band]; }

// Adds element k of every band at least k + 1 wide, for the k from where the
// band before `First` ends to where `First` ends, then goes on with the next
// pair. Every band is still added element by element in ascending order, but
// all eighteen chains of additions overlap: the widest band alone sets the pace.
template <int First>
void AddFrom(const float* spectrum, std::array<float, kBandCount>& sums) {
  constexpr int kBegin = First == 0 ? 0 : Width(First - 1);
  for (int k = kBegin; k < Width(First); ++k) {
    [&]<int... B>(std::integer_sequence<int, B...>) {
      ((sums[First + B] += spectrum[kBandFirst[First + B] + k]), ...);
    }(std::make_integer_sequence<int, kBandCount - First>{});
  }
  if constexpr (First + 2 < kBandCount) AddFrom<First + 2>(spectrum, sums);
}

}  // namespace

void SumBands(const float* spectrum, BandFrame& frame) {
  // Local sums: they cannot alias the spectrum, so they stay in registers.
  std::array<float, kBandCount> sums{};
  AddFrom<0>(spectrum, sums);
  frame.bands.fill(0.0f);
  std::copy(sums.begin(), sums.end(), frame.bands.begin());
}

void SumTotalAndGroups(BandFrame& frame) {
  auto& bands = frame.bands;
  float total = 0.0f;
  for (int b = 1; b <= 7; ++b) total += bands[b];
  const float low = total / 8.0f;
  for (int b = 8; b <= 12; ++b) total += bands[b];
  const float middle = (total - low) / 5.0f;
  for (int b = 13; b <= 17; ++b) total += bands[b];
  const float high = (total - low - middle) / 5.0f;
  bands[18] = total;
  frame.groups = {low, middle, high};
}

int GainFactorFor(float total) {
  const int32_t x = RoundEven(6.0 / static_cast<double>(total));
  return RoundEven(std::sqrt(static_cast<double>(x)));
}

void ScaleFrame(BandFrame& frame, int gain, int light_mode, int master_level) {
  const float g = static_cast<float>(gain);
  const float level = static_cast<float>(master_level);
  for (int b = 0; b < kBandCount; ++b) {
    float v = frame.bands[b] * g;
    if (light_mode == kModeManual) {
      v = std::sqrt(v) * level;
    } else if (light_mode == kModeAuto) {
      const float shaped = v * level;
      v = shaped * 2.2f;
    }
    frame.bands[b] = v;
  }
  frame.bands[18] = std::sqrt(frame.bands[18]);
  for (float& group : frame.groups) {
    group = group * g;
    group = std::sqrt(group) * level;
  }
}

}  // namespace lumiglow
