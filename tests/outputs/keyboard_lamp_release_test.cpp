// The keyboard lamps leave through the output stage: with each cycle's frame,
// ahead of its device bytes, the output delay after their cycle; with no delay
// the locks get the very key presses the lamp step gave them itself.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controls/controls.h"
#include "engine/engine.h"
#include "outputs/fake_keyboard_locks.h"
#include "outputs/frame_output.h"
#include "outputs/keyboard_leds.h"
#include "outputs/output_stage.h"

namespace lumiglow {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What reached the lamps and the devices, in order, with when.
struct Event {
  std::string what;  // "lamp" (one key press) or "frame"
  int cycle;         // the cycle the frame was made in (lamps: -1)
  Clock::time_point at;
};

struct EventLog {
  std::mutex mutex;
  std::vector<Event> events;
  void Add(std::string what, int cycle) {
    std::lock_guard lock(mutex);
    events.push_back({std::move(what), cycle, Clock::now()});
  }
  std::vector<Event> Take() {
    std::lock_guard lock(mutex);
    return std::exchange(events, {});
  }
};

class LoggedLocks : public FakeKeyboardLocks {
 public:
  explicit LoggedLocks(EventLog& log) : log_(log) {}
  void ToggleLock(LockKey key) override {
    FakeKeyboardLocks::ToggleLock(key);
    log_.Add("lamp", -1);
  }

 private:
  EventLog& log_;
};

// Each frame carries its cycle's number in LptData, which only this output reads.
class LoggedOutput : public FrameOutput {
 public:
  explicit LoggedOutput(EventLog& log) : log_(log) {}
  void WriteFrame(const ChannelFrame& frame, int) override { log_.Add("frame", frame.LptData); }
  void AllOff() override { log_.Add("all off", -1); }

 private:
  EventLog& log_;
};

constexpr int kCycles = 12;

// Group g lights in cycle n when (n + g) % 3 == 0, the others stay dark: every
// cycle switches some lock.
void SetLevels(SharedState& state, int n) {
  for (int g = 0; g < 3; ++g) state.GroupLevels[g] = (n + g) % 3 == 0 ? 100.0f * (n + 1) : -1e9f;
}

class KeyboardLampRelease : public ::testing::Test {
 protected:
  KeyboardLampRelease() {
    controls_.SetState(ctl::kKeyboardButton, 1);
    leds_.RecordLockStates();
    stage_.Attach(&output_);
  }
  // One worker cycle's lamp step and device step; returns when it ran.
  Clock::time_point Cycle(int n) {
    SetLevels(engine_.State(), n);
    engine_.State().LptData = n;
    const auto at = Clock::now();
    leds_.Run(engine_, false);
    stage_.Send(controls_, engine_.State());
    return at;
  }
  // Waits until the sender wrote the frame of `cycle`; false after five seconds.
  bool FrameOut(int cycle) {
    for (int i = 0; i < 500; ++i) {
      bool out = false;
      stage_.Locked([&] {
        std::lock_guard lock(log_.mutex);
        for (const Event& e : log_.events) out = out || (e.what == "frame" && e.cycle == cycle);
      });
      if (out) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  EventLog log_;
  LoggedLocks locks_{log_};
  Controls controls_;
  Engine engine_{controls_};
  KeyboardLeds leds_{locks_};
  LoggedOutput output_{log_};
  OutputStage stage_{nullptr, nullptr, nullptr};
};

// The key presses the lamp step makes on its own, over the scripted cycles.
std::vector<LockKey> DirectPresses() {
  EventLog log;
  LoggedLocks locks(log);
  Controls controls;
  controls.SetState(ctl::kKeyboardButton, 1);
  Engine engine(controls);
  KeyboardLeds leds(locks);
  leds.RecordLockStates();
  for (int n = 0; n < kCycles; ++n) {
    SetLevels(engine.State(), n);
    leds.Run(engine, false);
  }
  return locks.Presses();
}

struct ReleaseCase {
  int delay_ms;
};

class KeyboardLampDelay : public KeyboardLampRelease,
                          public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(KeyboardLampDelay, LampsLeaveWithTheirFrameAheadOfItsDevicesAndAsTheStepMadeThem) {
  const int delay_ms = GetParam().delay_ms;
  stage_.SetLamps(&leds_);
  stage_.SetOutputDelayMs(delay_ms);
  std::vector<Clock::time_point> cycles;
  for (int n = 0; n < kCycles; ++n) {
    cycles.push_back(Cycle(n));
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(FrameOut(kCycles - 1));

  EXPECT_EQ(locks_.Presses(), DirectPresses());
  // Every cycle switches a lock: its presses come after the frame before and
  // right ahead of its own frame, never before the cycle's time plus the delay.
  int frame = 0;
  bool lamp_before = false;
  for (const Event& e : log_.Take()) {
    if (e.what == "lamp") {
      lamp_before = true;
      EXPECT_GE(e.at, cycles[frame] + std::chrono::milliseconds(delay_ms)) << "cycle " << frame;
      continue;
    }
    ASSERT_EQ(e.what, "frame");
    EXPECT_EQ(e.cycle, frame);
    EXPECT_TRUE(lamp_before) << "cycle " << frame << " sent its frame before its lamps";
    EXPECT_GE(e.at, cycles[frame] + std::chrono::milliseconds(delay_ms));
    lamp_before = false;
    ++frame;
  }
  EXPECT_EQ(frame, kCycles);
}

INSTANTIATE_TEST_SUITE_P(Delays, KeyboardLampDelay,
                         ::testing::Values(ReleaseCase{0}, ReleaseCase{25}, ReleaseCase{60}),
                         [](const auto& info) {
                           return "Ms" + std::to_string(info.param.delay_ms);
                         });

// A frame still waiting when the locks are given back leaves them as they
// were given back; so does the exit's all-off.
TEST_F(KeyboardLampRelease, TheRestoreHasTheLastWordOverFramesStillWaiting) {
  stage_.SetLamps(&leds_);
  stage_.SetOutputDelayMs(60);
  for (int n = 0; n < 4; ++n) Cycle(n);
  leds_.RestoreLockStates();
  const std::vector<LockKey> restored = locks_.Presses();
  ASSERT_TRUE(FrameOut(3));
  EXPECT_EQ(locks_.Presses(), restored);

  leds_.RecordLockStates();
  for (int n = 4; n < 8; ++n) Cycle(n);
  leds_.RestoreLockStatesOnExit(1);
  const std::vector<LockKey> at_exit = locks_.Presses();
  engine_.State().OutputsSuspended = 1;
  stage_.AllOffSequence(engine_.State());
  std::this_thread::sleep_for(100ms);
  stage_.Locked([] {});
  EXPECT_EQ(locks_.Presses(), at_exit);
  const std::vector<Event> events = log_.Take();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().what, "all off");
}

// The exit sets OutputsSuspended before its saves and restore: the devices get
// nothing more, the lamps go on as the lamp step always did.
TEST_F(KeyboardLampRelease, SuspendedOutputsStillSwitchTheLamps) {
  stage_.SetLamps(&leds_);
  engine_.State().OutputsSuspended = 1;
  for (int n = 0; n < kCycles; ++n) Cycle(n);
  EXPECT_EQ(locks_.Presses(), DirectPresses());
  for (const Event& e : log_.Take()) EXPECT_EQ(e.what, "lamp");
}

// Connected, the lamp step alone switches nothing; given back, it switches the
// lamps itself again.
TEST_F(KeyboardLampRelease, WithoutTheStageTheLampStepSwitchesThemItself) {
  stage_.SetLamps(&leds_);
  SetLevels(engine_.State(), 0);
  leds_.Run(engine_, false);
  EXPECT_TRUE(locks_.Presses().empty());
  stage_.SetLamps(nullptr);
  SetLevels(engine_.State(), 1);
  leds_.Run(engine_, false);
  EXPECT_FALSE(locks_.Presses().empty());
}

}  // namespace
}  // namespace lumiglow
