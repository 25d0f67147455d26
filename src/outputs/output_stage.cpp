#include "outputs/output_stage.h"

#include <algorithm>

#include "controls/controls.h"
#include "engine/engine.h"
#include "engine/shared_state.h"
#include "outputs/cycle_lamps.h"
#include "outputs/frame_output.h"
#include "outputs/output_frame.h"
#include "outputs/parallel_port.h"
#include "outputs/serial_link.h"
#include "outputs/usb_link.h"

namespace lumiglow {

void OutputStage::Run(Engine& engine, bool /*silent*/) {
  Send(engine.Ui(), engine.State());
}

OutputStage::~OutputStage() {
  {
    std::lock_guard lock(queue_mutex_);
    stop_ = true;
  }
  queue_wake_.notify_all();
  if (sender_.joinable()) sender_.join();
}

void OutputStage::SetOutputDelayMs(int ms) {
  ms = ClampOutputDelayMs(ms);
  bool start = false;
  {
    std::lock_guard lock(queue_mutex_);
    release_.SetDelay(std::chrono::milliseconds(ms), OutputClock::now());
    delay_ms_ = ms;
    start = ms > 0 && !sender_.joinable() && !stop_;
    if (start) sender_ = std::thread([this] { SenderLoop(); });
  }
  queue_wake_.notify_all();
}

int64_t OutputStage::DroppedFrames() {
  std::lock_guard lock(queue_mutex_);
  return release_.Dropped();
}

void OutputStage::Attach(FrameOutput* output) {
  std::lock_guard lock(send_mutex_);
  if (output && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end())
    outputs_.push_back(output);
}

void OutputStage::Detach(FrameOutput* output) {
  std::lock_guard lock(send_mutex_);
  std::erase(outputs_, output);
}

void OutputStage::SetLamps(CycleLamps* lamps) {
  std::lock_guard lock(send_mutex_);
  CycleLamps* old = lamps_.exchange(lamps);
  if (old && old != lamps) old->ReleasedByStage(false);
  if (lamps) lamps->ReleasedByStage(true);
}

void OutputStage::Locked(const std::function<void()>& change) {
  std::lock_guard lock(send_mutex_);
  change();
}

void OutputStage::Send(Controls& controls, SharedState& state) {
  TimedFrame timed;
  timed.cycle = OutputClock::now();
  for (int c = 0; c <= 18; ++c) timed.frame.ChannelStates[c] = state.ChannelStates[c];
  timed.frame.LptData = state.LptData;
  timed.frame.LptControl = state.LptControl;
  timed.pin_map = PinMap(controls);
  timed.brightness = controls.State(ctl::kBrightBar);
  timed.lpt_on = controls.State(ctl::kLptButton) == 1;
  if (CycleLamps* lamps = lamps_.load()) timed.lamps = lamps->TakeCycleLamps();
  const bool suspended = state.OutputsSuspended == 1;

  if (delay_ms_.load() > 0) {
    // Suspended, only the lamps still leave.
    if (suspended && !timed.lamps) return;
    {
      std::lock_guard lock(queue_mutex_);
      state_ = &state;
      release_.Push(timed);
      if (!suspended && state.ResendCommands == 1) {
        state.ResendCommands = 0;
        const auto commands =
            CommandBytes(controls.State(ctl::kBrightBar), controls.State(ctl::kStepBar));
        commands_.insert(commands_.end(), commands.begin(), commands.end());
      }
    }
    queue_wake_.notify_one();
    return;
  }

  std::lock_guard lock(send_mutex_);
  {
    // Frames of a delay just ended are older than this one: they never follow it.
    std::lock_guard queue(queue_mutex_);
    release_.Clear();
  }
  // The lamps no later than the exit's restore; the devices only while the
  // outputs run, read again under the lock: the exit path may have suspended
  // them and sent its all-off since this frame was taken.
  if (all_off_sent_) return;
  WriteLamps(timed);
  if (state.OutputsSuspended == 1) return;
  std::vector<uint8_t> commands;
  if (state.ResendCommands == 1) {
    // Cleared before the bars are read, so a bar moved after this point sets
    // it again for the next cycle. Cleared also when no controller is open.
    state.ResendCommands = 0;
    const auto bytes = CommandBytes(controls.State(ctl::kBrightBar), controls.State(ctl::kStepBar));
    commands.assign(bytes.begin(), bytes.end());
  }
  Write(timed, commands);
}

void OutputStage::WriteLamps(const TimedFrame& timed) {
  CycleLamps* lamps = lamps_.load();
  if (lamps && timed.lamps) lamps->WriteLamps(*timed.lamps);
}

void OutputStage::Write(const TimedFrame& due, const std::vector<uint8_t>& commands) {
  // RELAY_MIN_MS holds back channels that switched too lately, as the frame leaves.
  TimedFrame timed = due;
  if (relay_hold_.Minimum().count() > 0)
    timed.frame = relay_hold_.Apply(due.frame, OutputClock::now());
  if (usb_) {
    const PinBytes pins = ComposePinBytes(timed.pin_map, timed.frame.ChannelStates);
    usb_->SendDeviceByte(pins.PcByte);
    usb_->SendDeviceByte(pins.PbByte);
    usb_->SendDeviceByte(pins.PdByte);
    for (uint8_t byte : commands) usb_->SendDeviceByte(byte);
  }
  if (serial_) serial_->WriteFrame(timed.frame.ChannelStates);
  if (lpt_) lpt_->WriteRegisters(timed.lpt_on, timed.frame.LptData, timed.frame.LptControl);
  for (FrameOutput* output : outputs_) output->WriteFrame(timed.frame, timed.brightness);
}

void OutputStage::SenderLoop() {
  std::unique_lock queue(queue_mutex_);
  while (!stop_) {
    OutputClock::time_point due;
    const bool waiting = release_.NextDue(due);
    if (commands_.empty() && (!waiting || OutputClock::now() < due)) {
      if (waiting) {
        queue_wake_.wait_until(queue, due);
      } else {
        queue_wake_.wait(queue);
      }
      continue;
    }
    queue.unlock();
    {
      // The send lock first, then the queue: a frame taken is written before
      // the worker (back at no delay) or the exit's all-off can write anything.
      std::lock_guard send(send_mutex_);
      std::vector<uint8_t> commands;
      TimedFrame timed;
      bool have = false;
      bool suspended = false;
      {
        std::lock_guard again(queue_mutex_);
        commands.swap(commands_);
        have = release_.TakeDue(OutputClock::now(), timed);
        suspended = state_ && state_->OutputsSuspended == 1;
      }
      if (!all_off_sent_ && have) WriteLamps(timed);
      if (!all_off_sent_ && !suspended) {
        if (have) {
          Write(timed, commands);
        } else if (usb_) {
          for (uint8_t byte : commands) usb_->SendDeviceByte(byte);
        }
      }
    }
    queue.lock();
  }
}

void OutputStage::AllOffSequence(SharedState& state) {
  std::lock_guard lock(send_mutex_);
  state.OutputsSuspended = 1;
  {
    std::lock_guard queue(queue_mutex_);
    release_.Clear();
    commands_.clear();
  }
  if (all_off_sent_) return;
  all_off_sent_ = true;
  if (usb_) {
    usb_->SendDeviceByte(kAllPinsOff.PcByte);
    usb_->SendDeviceByte(kAllPinsOff.PbByte);
    usb_->SendDeviceByte(kAllPinsOff.PdByte);
  }
  if (lpt_) lpt_->AllOff();
  for (FrameOutput* output : outputs_) output->AllOff();
}

}  // namespace lumiglow
