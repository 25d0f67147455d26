// Which spectrum elements each band sums, checked at both edges of every band
// against boundaries written out here rather than taken from the band table, so
// that a boundary moved there by one element shows up as a failure.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/band_analysis.h"

namespace lumiglow {
namespace {

// First element of each of the 18 bands, and the end of the last one.
constexpr std::array<int, 19> kEdges = {0,   4,   8,   12,  16,  24,   32,   48,   64,  96,
                                        128, 192, 256, 384, 512, 768, 1024, 1536, 2048};

struct EdgeCase {
  int band;
  int element;
  const char* edge;
};

std::vector<EdgeCase> BothEdgesOfEveryBand() {
  std::vector<EdgeCase> cases;
  for (int band = 0; band < 18; ++band) {
    cases.push_back({band, kEdges[band], "first"});
    cases.push_back({band, kEdges[band + 1] - 1, "last"});
  }
  return cases;
}

TEST(BandBinsTest, ALoneElementAtEitherEdgeLandsInItsBandOnly) {
  for (const EdgeCase& c : BothEdgesOfEveryBand()) {
    SCOPED_TRACE("band " + std::to_string(c.band) + ", " + c.edge + " element " +
                 std::to_string(c.element));
    std::array<float, 2049> spectrum{};  // a fetch also delivers the unused element 2048
    spectrum[c.element] = 1.0f;
    BandFrame frame;
    frame.bands.fill(99.0f);  // anything not summed must come out as zero
    SumBands(spectrum.data(), frame);
    for (int b = 0; b < 18; ++b) EXPECT_EQ(frame.bands[b], b == c.band ? 1.0f : 0.0f) << "band " << b;
  }
}

}  // namespace
}  // namespace lumiglow
