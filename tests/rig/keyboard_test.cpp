// The keyboard lamps through the kernel's LED class: a uhid boot keyboard in
// the guest, whose LED output reports must follow the lamp sequence, and whose
// LEDs must be as they were once the program has ended.
#include <gtest/gtest.h>

#include "rig_paths.h"
#include "rig_results.h"

namespace lumiglow::rig {
namespace {

TEST(RigKeyboard, LedReportsFollowTheLampsAndComeBackAfterExit) {
  const auto scenario = ReadScenario(kScenario);
  if (scenario.at("RIG_CASES").find("keyboard") == std::string::npos)
    GTEST_SKIP() << "this build lights the keyboard lamps only through an X server's lock "
                    "keys; without the LED-class lamps (/sys/class/leds/inputN::numlock ...) "
                    "--keyboard lights nothing in the guest, so it runs no keyboard case";
  if (const auto skip = SkipReason(kOut, "keyboard")) GTEST_SKIP() << *skip;
  FAIL() << "the keyboard case ran, but this build has no check for it";
}

}  // namespace
}  // namespace lumiglow::rig
