// The keyboard lamps through the kernel's LED class: a uhid boot keyboard in
// the guest (guest/uhid_keyboard.c), whose LED output reports show what the
// program lit, and whose lamps must be as the user left them once it ends.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "rig_paths.h"
#include "rig_results.h"

namespace lumiglow::rig {
namespace {

// Bits of the boot keyboard's LED report, as the kernel's HID layer sends them.
constexpr uint8_t kNumLock = 0x01;
constexpr uint8_t kCapsLock = 0x02;
constexpr uint8_t kScrollLock = 0x04;

struct Lamp {
  std::string trigger;
  std::string brightness;
  bool operator==(const Lamp&) const = default;
};
using Lamps = std::map<std::string, Lamp>;  // numlock, capslock, scrolllock

class RigKeyboard : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    skip_ = SkipReason(kOut, "keyboard");
    if (skip_) return;
    bool running = false;
    for (const UhidEvent& event : ReadUhidLog(kOut / "keyboard" / "keyboard.log")) {
      if (event.name == "program") running = true;
      if (event.name == "exit") {
        running = false;
        exit_ = event.number;
      }
      if (event.name == "output") (running ? during_run_ : after_exit_).push_back(event.bytes);
      if (event.words.size() == 3)
        lamps_[event.name][event.words[0]] = {event.words[1], event.words[2]};
    }
  }

  void SetUp() override {
    if (skip_) GTEST_SKIP() << *skip_;
  }

  static inline std::optional<std::string> skip_;
  static inline int exit_ = -1;
  static inline std::vector<std::vector<uint8_t>> during_run_;
  static inline std::vector<std::vector<uint8_t>> after_exit_;
  static inline std::map<std::string, Lamps> lamps_;  // before, during, after
};

TEST_F(RigKeyboard, LampsFlashWithTheMusic) {
  EXPECT_EQ(exit_, 0) << ReadText(kOut / "keyboard" / "program.err");
  ASSERT_GE(during_run_.size(), 10u) << ReadText(kOut / "keyboard" / "program.err");
  uint8_t toggled = 0;
  uint8_t previous = 0xFF;
  for (const auto& report : during_run_) {
    ASSERT_EQ(report.size(), 1u);
    // Only the three lock lamps: compose and kana stay dark.
    EXPECT_EQ(report[0] & ~(kNumLock | kCapsLock | kScrollLock), 0);
    if (previous != 0xFF) toggled |= static_cast<uint8_t>(report[0] ^ previous);
    previous = report[0];
  }
  EXPECT_EQ(toggled, kNumLock | kCapsLock | kScrollLock) << "every lamp follows its group";
}

TEST_F(RigKeyboard, MusicTakesTheLampsFromTheirTriggers) {
  ASSERT_EQ(lamps_["during"].size(), 3u);
  for (const auto& [name, lamp] : lamps_["during"])
    EXPECT_EQ(lamp.trigger, "none") << name << ": the trigger would undo the music's lamps";
}

TEST_F(RigKeyboard, LampsAreAsTheUserLeftThemAfterExit) {
  ASSERT_EQ(lamps_["before"].size(), 3u);
  EXPECT_EQ(lamps_["after"], lamps_["before"]);
  for (const auto& [name, lamp] : lamps_["after"])
    EXPECT_EQ(lamp, lamps_["before"][name]) << name;
  // The keyboard itself shows them again: the last report is the starting state.
  const auto& last = !after_exit_.empty() ? after_exit_.back() : during_run_.back();
  ASSERT_EQ(last.size(), 1u);
  const uint8_t want = (lamps_["before"]["numlock"].brightness != "0" ? kNumLock : 0) |
                       (lamps_["before"]["capslock"].brightness != "0" ? kCapsLock : 0) |
                       (lamps_["before"]["scrolllock"].brightness != "0" ? kScrollLock : 0);
  EXPECT_EQ(last[0], want);
}

}  // namespace
}  // namespace lumiglow::rig
