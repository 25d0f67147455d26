// The shipped udev rule against the kernel's own device tree: a USB HID
// device on an emulated host controller (dummy_hcd with the gadget
// framework's HID function), run through udevadm test in the guest.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "rig_paths.h"
#include "rig_results.h"

namespace lumiglow::rig {
namespace {

struct RuleCase {
  const char* name;
  int vendor_offset;
  int product_offset;
  bool tagged;
};

void PrintTo(const RuleCase& c, std::ostream* out) {
  *out << c.name;
}

class RigUdevRule : public testing::TestWithParam<RuleCase> {
 protected:
  void SetUp() override {
    if (const auto skip = SkipReason(kOut, "udev")) GTEST_SKIP() << *skip;
  }
};

TEST_P(RigUdevRule, TagsOnlyTheControllersHidrawNode) {
  const auto scenario = ReadScenario(kScenario);
  char name[16];
  std::snprintf(name, sizeof name, "%04x:%04x",
                std::stoi(scenario.at("RIG_VID")) + GetParam().vendor_offset,
                std::stoi(scenario.at("RIG_PID")) + GetParam().product_offset);
  const std::string test = ReadText(kOut / "udev" / (std::string(name) + ".test"));
  ASSERT_NE(test.find("SUBSYSTEM=hidraw"), std::string::npos) << name << ":\n" << test;
  // A real USB device: the rule's ATTRS keys belong to its USB parent.
  ASSERT_NE(test.find("DEVPATH=/devices/platform/dummy_hcd"), std::string::npos) << test;
  ASSERT_NE(test.find("70-lumiglow.rules"), std::string::npos) << "the rule was not read:\n"
                                                               << test;
  const bool tagged = test.find("CURRENT_TAGS=:uaccess:") != std::string::npos;
  EXPECT_EQ(tagged, GetParam().tagged) << name << ":\n" << test;
}

INSTANTIATE_TEST_SUITE_P(Devices, RigUdevRule,
                         testing::Values(RuleCase{"Controller", 0, 0, true},
                                         RuleCase{"OtherProduct", 0, 1, false},
                                         RuleCase{"OtherVendor", 1, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumiglow::rig
