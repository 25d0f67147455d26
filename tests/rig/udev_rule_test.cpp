// The shipped udev rules against the kernel's own device tree, through
// udevadm test in the guest: the controller's rule against a USB HID device
// on an emulated host controller (dummy_hcd with the gadget framework's HID
// function), the keyboard lamps' rule against the LEDs of real keyboards.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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

// The keyboard lamps' rule (71-lumiglow-leds.rules) against every LED of the
// guest's two keyboards: the lock lamps go to the group video, Compose and
// Kana, which the program never lights, keep their owners.
TEST(RigLedRule, HandsTheLockLampsOfEveryKeyboardToTheDesktopUser) {
  if (const auto skip = SkipReason(kOut, "udev")) GTEST_SKIP() << *skip;
  int lock_lamps = 0;
  int other_leds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kOut / "udev")) {
    const std::string file = entry.path().filename().string();
    if (!file.starts_with("leds-") || !file.ends_with(".test")) continue;
    const std::string led = file.substr(5, file.size() - 10);
    const std::string test = ReadText(entry.path());
    ASSERT_NE(test.find("SUBSYSTEM=leds"), std::string::npos) << led << ":\n" << test;
    const bool lock_lamp =
        led.ends_with("::numlock") || led.ends_with("::capslock") || led.ends_with("::scrolllock");
    (lock_lamp ? lock_lamps : other_leds) += 1;
    const std::string files =
        "/sys/class/leds/" + led + "/brightness /sys/class/leds/" + led + "/trigger";
    const bool grouped = test.find("run: '/bin/chgrp video " + files + "'") != std::string::npos;
    const bool writable = test.find("run: '/bin/chmod g+w " + files + "'") != std::string::npos;
    EXPECT_EQ(grouped, lock_lamp) << led << ":\n" << test;
    EXPECT_EQ(writable, lock_lamp) << led << ":\n" << test;
    if (!lock_lamp) {
      EXPECT_EQ(test.find("run: "), std::string::npos) << led << ":\n" << test;
    }
  }
  EXPECT_EQ(lock_lamps, 6) << "three lamps of the PS/2 keyboard and three of the USB one";
  EXPECT_EQ(other_leds, 2) << "the USB keyboard's Compose and Kana";
}

}  // namespace
}  // namespace lumiglow::rig
