// The keyboard lamps through the kernel's LED class: a uhid boot keyboard in
// the guest (guest/uhid_keyboard.c), whose LED output reports show what the
// program lit, and whose lamps must be as the user left them once it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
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
constexpr uint8_t kAllLamps = kNumLock | kCapsLock | kScrollLock;
constexpr int64_t kCycleUs = 50'000;

struct Lamp {
  std::string trigger;
  std::string brightness;
  bool operator==(const Lamp&) const = default;
};
void PrintTo(const Lamp& lamp, std::ostream* out) {
  *out << "trigger " << lamp.trigger << ", brightness " << lamp.brightness;
}
using Lamps = std::map<std::string, Lamp>;  // numlock, capslock, scrolllock

// Per case: the program run as root, and as an ordinary user with the
// permissions the shipped rule gives.
class RigKeyboard : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (const auto skip = SkipReason(kOut, GetParam())) GTEST_SKIP() << *skip;
    dir_ = kOut / GetParam();
    bool running = false;
    for (const UhidEvent& event : ReadUhidLog(dir_ / "keyboard.log")) {
      if (event.name == "program") running = true;
      if (event.name == "exit") {
        running = false;
        exit_ = event.number;
      }
      if (event.name == "output") {
        (running ? during_run_ : after_exit_).push_back(event.bytes);
        if (running && event.bytes.size() == 1)
          report_times_.push_back({event.t_us, event.bytes[0]});
      }
      if (event.words.size() == 3)
        lamps_[event.name][event.words[0]] = {event.words[1], event.words[2]};
    }
  }

  std::filesystem::path dir_;
  int exit_ = -1;
  std::vector<std::vector<uint8_t>> during_run_;
  std::vector<std::vector<uint8_t>> after_exit_;
  std::map<std::string, Lamps> lamps_;  // before, during, after
  std::vector<std::pair<int64_t, uint8_t>> report_times_;
};

uint8_t LampBits(const Lamps& lamps) {
  auto lit = [&](const char* name, uint8_t bit) {
    const auto lamp = lamps.find(name);
    return lamp != lamps.end() && lamp->second.brightness != "0" ? bit : uint8_t{0};
  };
  return lit("numlock", kNumLock) | lit("capslock", kCapsLock) | lit("scrolllock", kScrollLock);
}

TEST_P(RigKeyboard, LampsFlashWithTheMusic) {
  EXPECT_EQ(exit_, 0) << ReadText(dir_ / "program.err");
  ASSERT_GE(during_run_.size(), 10u) << ReadText(dir_ / "program.err");
  uint8_t toggled = 0;
  uint8_t previous = 0xFF;
  for (const auto& report : during_run_) {
    ASSERT_EQ(report.size(), 1u);
    // Only the three lock lamps: compose and kana stay dark.
    EXPECT_EQ(report[0] & ~kAllLamps, 0);
    if (previous != 0xFF) toggled |= static_cast<uint8_t>(report[0] ^ previous);
    previous = report[0];
  }
  EXPECT_EQ(int{toggled}, int{kAllLamps}) << "every lamp follows its group";
}

// The lamp step in the cycles the trace pins down: a silent cycle zeroes the
// group levels and peaks, so every lamp is dark, and the first cycle with
// sound after it lights all three (any level is above the peak the silence
// left behind). The light controller's pin bytes, sent right after the lamp
// step, mark each cycle; its lamps have settled half a cycle later.
TEST_P(RigKeyboard, LampsAreDarkInSilenceAndAllLightWhenTheSoundComesBack) {
  const std::vector<bool> silent = ReadTraceSilence(dir_ / "trace.csv");
  const auto attachments = ControllerAttachments(ReadUhidLog(dir_ / "usb.log"));
  ASSERT_EQ(attachments.size(), 1u);
  const std::vector<int64_t>& cycle_us = attachments[0].cycle_us;
  // One cycle of pin bytes per trace row, then the all-off sequence.
  ASSERT_EQ(cycle_us.size(), silent.size() + 1);
  int checked = 0;
  size_t next_report = 0;
  uint8_t lamps = LampBits(lamps_["before"]);
  for (size_t k = 0; k < silent.size(); ++k) {
    while (next_report < report_times_.size() &&
           report_times_[next_report].first <= cycle_us[k] + kCycleUs / 2)
      lamps = report_times_[next_report++].second;
    if (silent[k]) {
      EXPECT_EQ(int{lamps}, 0) << "cycle " << k + 1 << " is silent";
      ++checked;
    } else if (k > 0 && silent[k - 1]) {
      EXPECT_EQ(int{lamps}, int{kAllLamps}) << "cycle " << k + 1 << " brings the sound back";
      ++checked;
    }
  }
  EXPECT_GE(checked, 2) << "the demo clip has silent cycles";
}

TEST_P(RigKeyboard, MusicTakesTheLampsFromTheirTriggers) {
  ASSERT_EQ(lamps_["during"].size(), 3u);
  for (const auto& [name, lamp] : lamps_["during"])
    EXPECT_EQ(lamp.trigger, "none") << name << ": the trigger would undo the music's lamps";
}

TEST_P(RigKeyboard, LampsAreAsTheUserLeftThemAfterExit) {
  ASSERT_EQ(lamps_["before"].size(), 3u);
  ASSERT_EQ(lamps_["after"].size(), 3u);
  for (const auto& [name, lamp] : lamps_["after"]) EXPECT_EQ(lamp, lamps_["before"][name]) << name;
  // The keyboard itself shows them again: the last report is the starting state.
  ASSERT_FALSE(during_run_.empty() && after_exit_.empty());
  const auto& last = !after_exit_.empty() ? after_exit_.back() : during_run_.back();
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(int{last[0]}, int{LampBits(lamps_["before"])});
}

INSTANTIATE_TEST_SUITE_P(Runs, RigKeyboard, testing::Values("keyboard", "keyboard_user"),
                         [](const auto& info) {
                           return std::string(info.param) == "keyboard" ? "AsRoot" : "AsSeatUser";
                         });

}  // namespace
}  // namespace lumiglow::rig
