// The USB light controller through the real kernel: the program under test
// writes to a hidraw node of a uhid device in the guest, and the reports the
// kernel delivered are held against the program's own trace, cycle by cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "outputs/output_frame.h"
#include "rig_paths.h"
#include "rig_results.h"

namespace lumiglow::rig {
namespace {

constexpr int64_t kPollPeriodUs = 500'000;
constexpr int64_t kCycleUs = 50'000;
// The emulated guest is slow and shares the machine with other jobs.
constexpr int64_t kEmulationSlackUs = 400'000;

using Bytes = std::vector<uint8_t>;

std::string Hex(const Bytes& bytes) {
  std::string text;
  for (uint8_t b : bytes) {
    char word[4];
    std::snprintf(word, sizeof word, "%02x ", b);
    text += word;
  }
  return text;
}

// OUT1..OUT18 as the guest's setting.dat has them.
std::array<int, 18> ScenarioPinMap(const std::map<std::string, std::string>& scenario) {
  std::array<int, 18> pin_map{};
  const std::vector<int> map = Numbers(scenario.at("RIG_PIN_MAP"));
  std::copy_n(map.begin(), std::min<size_t>(map.size(), 18), pin_map.begin());
  return pin_map;
}

Bytes PinBytesOf(const std::array<int, 18>& pin_map, const Channels& channels) {
  const PinBytes pins = ComposePinBytes(pin_map, channels);
  return {pins.PcByte, pins.PbByte, pins.PdByte};
}

class RigController : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    skip_ = SkipReason(kOut, "controller");
    if (skip_) return;
    const auto scenario = ReadScenario(kScenario);
    pin_map_ = ScenarioPinMap(scenario);
    const auto command =
        CommandBytes(std::stoi(scenario.at("RIG_BRIGHT")), std::stoi(scenario.at("RIG_STEP")));
    commands_.assign(command.begin(), command.end());
    unplug_after_ = static_cast<size_t>(std::stoi(scenario.at("RIG_UNPLUG_AFTER")));
    gap_us_ = std::stoll(scenario.at("RIG_GAP_MS")) * 1000;
    trace_ = ReadTraceChannels(kOut / "controller" / "trace.csv");
    events_ = ReadUhidLog(kOut / "controller" / "usb.log");
    attachments_ = ControllerAttachments(events_);
  }

  void SetUp() override {
    if (skip_) GTEST_SKIP() << *skip_;
  }

  static Bytes Expected(const Channels& channels) { return PinBytesOf(pin_map_, channels); }

  static const UhidEvent* Find(const std::string& name) {
    for (const UhidEvent& event : events_)
      if (event.name == name) return &event;
    return nullptr;
  }

  static inline std::optional<std::string> skip_;
  static inline std::array<int, 18> pin_map_{};
  static inline Bytes commands_;
  static inline size_t unplug_after_ = 0;
  static inline int64_t gap_us_ = 0;
  static inline std::vector<Channels> trace_;
  static inline std::vector<UhidEvent> events_;
  static inline std::vector<Attachment> attachments_;
};

TEST_F(RigController, EveryReportIsReportZeroWithOneByte) {
  int outputs = 0;
  for (const UhidEvent& event : events_) {
    if (event.name != "output") continue;
    ++outputs;
    EXPECT_EQ(event.bytes.size(), 2u) << "at " << event.t_us << " us: " << Hex(event.bytes);
    if (!event.bytes.empty()) {
      EXPECT_EQ(event.bytes[0], 0) << "at " << event.t_us << " us";
    }
  }
  EXPECT_GT(outputs, 0) << "the controller received nothing";
  const UhidEvent* exit = Find("exit");
  ASSERT_NE(exit, nullptr) << "the program did not end";
  EXPECT_EQ(exit->number, 0) << ReadText(kOut / "controller" / "program.err");
}

TEST_F(RigController, PinBytesFollowTheTraceEveryCycle) {
  ASSERT_EQ(attachments_.size(), 2u) << "plugged in, then plugged in again";
  ASSERT_FALSE(trace_.empty());
  const std::vector<Bytes>& before = attachments_[0].cycles;
  // The helper pulls the controller out right after that many cycles.
  ASSERT_EQ(before.size(), unplug_after_);
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(Hex(before[i]), Hex(Expected(trace_[i]))) << "cycle " << i + 1;

  // After the replug: the trace's last cycles, then the all-off sequence.
  const std::vector<Bytes>& after = attachments_[1].cycles;
  ASSERT_GE(after.size(), 2u);
  const size_t sent_after = after.size() - 1;
  ASSERT_LT(before.size() + sent_after, trace_.size()) << "cycles while unplugged must be lost";
  const size_t first = trace_.size() - sent_after;
  for (size_t i = 0; i < sent_after; ++i)
    EXPECT_EQ(Hex(after[i]), Hex(Expected(trace_[first + i]))) << "cycle " << first + i + 1;
}

TEST_F(RigController, CommandBytesArriveOnceAfterOpening) {
  ASSERT_FALSE(attachments_.empty());
  const Attachment& first = attachments_[0];
  ASSERT_EQ(first.commands.size(), 1u);
  EXPECT_EQ(Hex(first.commands[0]), Hex(commands_));
  // The start-up asks for them, so they follow the first cycle's pin bytes.
  EXPECT_EQ(first.commands_after[0], 1u);
  EXPECT_EQ(first.outputs_before_open, 0);
}

TEST_F(RigController, AllOffSequenceEndsTheRun) {
  ASSERT_FALSE(attachments_.empty());
  const Attachment& last = attachments_.back();
  ASSERT_FALSE(last.cycles.empty());
  EXPECT_EQ(Hex(last.cycles.back()), Hex({0x00, 0x40, 0x80}));
  // Nothing follows it: the last output is its PD byte, before the program ends.
  const auto last_output = std::find_if(events_.rbegin(), events_.rend(),
                                        [](const UhidEvent& e) { return e.name == "output"; });
  ASSERT_NE(last_output, events_.rend());
  EXPECT_EQ(Hex(last_output->bytes), Hex({0x00, 0x80}));
  const UhidEvent* exit = Find("exit");
  ASSERT_NE(exit, nullptr);
  EXPECT_LT(last_output->t_us, exit->t_us);
}

TEST_F(RigController, UnplugAndReplugAreNoticedWithinThePollPeriod) {
  ASSERT_EQ(attachments_.size(), 2u);
  const Attachment& replugged = attachments_[1];
  ASSERT_NE(replugged.node_us, 0) << "the hidraw node did not come back";
  // Nothing reaches a controller that is not there, nor before the program opens it.
  EXPECT_EQ(replugged.outputs_before_open, 0);
  ASSERT_NE(replugged.first_output_us, 0) << "nothing written after the replug";
  // The gap was short: only a poll while the controller was out can have
  // noticed the removal, and without that no command bytes would follow.
  const int64_t gap = replugged.created_us - Find("destroy")->t_us;
  EXPECT_LE(gap, gap_us_ + kEmulationSlackUs);
  const int64_t noticed = replugged.first_output_us - replugged.node_us;
  EXPECT_LE(noticed, kPollPeriodUs + kCycleUs + kEmulationSlackUs)
      << "the replug was noticed after " << noticed / 1000 << " ms";
  ASSERT_EQ(replugged.commands.size(), 1u) << "the command bytes once after the replug";
  EXPECT_EQ(Hex(replugged.commands[0]), Hex(commands_));
  // The poll may open the controller while a cycle is on its way: then the
  // command bytes go with the next cycle.
  EXPECT_GE(replugged.commands_after[0], 1u);
  EXPECT_LE(replugged.commands_after[0], 2u);
}

// Plugged in only while the program runs: it starts without a controller.
TEST(RigControllerPluggedLate, IsLitWithinThePollPeriod) {
  if (const auto skip = SkipReason(kOut, "late")) GTEST_SKIP() << *skip;
  const std::array<int, 18> pin_map = ScenarioPinMap(ReadScenario(kScenario));
  const std::vector<Channels> trace = ReadTraceChannels(kOut / "late" / "trace.csv");
  const std::vector<UhidEvent> events = ReadUhidLog(kOut / "late" / "usb.log");
  const std::vector<Attachment> attachments = ControllerAttachments(events);
  ASSERT_EQ(attachments.size(), 1u);
  const Attachment& late = attachments[0];
  ASSERT_NE(late.node_us, 0);
  ASSERT_NE(late.first_output_us, 0) << "nothing written to the controller";
  EXPECT_EQ(late.outputs_before_open, 0);
  const int64_t noticed = late.first_output_us - late.node_us;
  EXPECT_LE(noticed, kPollPeriodUs + kCycleUs + kEmulationSlackUs)
      << "the controller was noticed after " << noticed / 1000 << " ms";

  // The trace's last cycles from the plug on, then the all-off sequence.
  ASSERT_GE(late.cycles.size(), 2u);
  const size_t sent = late.cycles.size() - 1;
  ASSERT_LT(sent, trace.size()) << "the cycles before the plug went nowhere";
  const size_t first = trace.size() - sent;
  for (size_t i = 0; i < sent; ++i)
    EXPECT_EQ(Hex(late.cycles[i]), Hex(PinBytesOf(pin_map, trace[first + i])))
        << "cycle " << first + i + 1;
  EXPECT_EQ(Hex(late.cycles.back()), Hex({0x00, 0x40, 0x80}));

  // A controller met for the first time is set up as at start-up: the command
  // bytes follow its first cycle, once.
  const auto scenario = ReadScenario(kScenario);
  const auto command =
      CommandBytes(std::stoi(scenario.at("RIG_BRIGHT")), std::stoi(scenario.at("RIG_STEP")));
  ASSERT_EQ(late.commands.size(), 1u) << "the command bytes once after the first plug";
  EXPECT_EQ(Hex(late.commands[0]), Hex(Bytes(command.begin(), command.end())));
}

}  // namespace
}  // namespace lumiglow::rig
