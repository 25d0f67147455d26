#include "platform/gpio_chardev.h"

#include <gtest/gtest.h>

#include <string>

namespace lumiglow {
namespace {

// This machine's kernel has no GPIO chip; the lines themselves are driven in
// the arm64 device rig (tests/rig, label gpio).
TEST(GpioChardev, ChipNamesBecomePaths) {
  EXPECT_EQ(FindGpioChip("/dev/gpiochip7"), "/dev/gpiochip7");
  EXPECT_EQ(FindGpioChip(""), "");
  EXPECT_EQ(FindGpioChip("no-such-label"), "");
}

TEST(GpioChardev, AMissingChipOrAFileThatIsNoChipIsRefusedWithTheReason) {
  struct Case {
    std::string chip;
    GpioLines::Result want;
  };
  const Case cases[] = {
      {"/dev/lumiglow-no-such-chip", GpioLines::Result::kMissing},
      {"no-such-label", GpioLines::Result::kMissing},
      {"/dev/null", GpioLines::Result::kRefused},
  };
  for (const Case& c : cases) {
    GpioChardevLines lines;
    std::string detail;
    EXPECT_EQ(lines.Request(c.chip, {1, 2}, false, detail), c.want) << c.chip;
    EXPECT_EQ(detail.empty(), c.want != GpioLines::Result::kRefused) << detail;
    EXPECT_FALSE(lines.Set(1));
    lines.Release();
  }
}

}  // namespace
}  // namespace lumiglow
