// The last device step of each worker cycle: pin bytes (and the command bytes
// when asked for) to the USB controller, the serial frame, the parallel-port
// registers; before them the keyboard lamps the lamp step decided, when they
// are connected here. And the all-off sequence the exit path sends once.
//
// With an output delay the frames leave from the stage's own sender thread at
// their cycle's time plus the delay; the worker only hands them in and never
// waits for a device. Without one the worker sends as it always did.
//
// Threads: Run on the worker; AllOffSequence on the user-interface thread. The
// sending part of a stage and the all-off sequence exclude each other, so a
// stage that began before OutputsSuspended was set finishes before the all-off
// bytes go out, and the controller's last bytes are always the all-off ones.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/engine_hooks.h"
#include "outputs/output_delay.h"
#include "outputs/relay_hold.h"

namespace lumiglow {

class Controls;
class CycleLamps;
class FrameOutput;
class ParallelPort;
class SerialLink;
class UsbLink;
struct SharedState;

class OutputStage : public CycleStage {
 public:
  // Any link may be missing (nullptr): that output is simply not there.
  OutputStage(UsbLink* usb, SerialLink* serial, ParallelPort* lpt)
      : usb_(usb), serial_(serial), lpt_(lpt) {}
  ~OutputStage() override;
  OutputStage(const OutputStage&) = delete;
  OutputStage& operator=(const OutputStage&) = delete;

  // One stage, reading the controls and the shared state as they stand.
  void Send(Controls& controls, SharedState& state);
  void Run(Engine& engine, bool silent) override;

  // OUT_DELAY_MS: the devices get each cycle's frame that many milliseconds
  // after the cycle (0..5000; 0 sends each cycle's own at once). The command
  // bytes are never delayed. Takes effect at once; either thread may call.
  void SetOutputDelayMs(int ms);
  int OutputDelayMs() const { return delay_ms_.load(); }
  // Frames dropped because more than the queue's five seconds were waiting.
  int64_t DroppedFrames();
  // Frame outputs (DMX and the later ones) join and leave between two
  // stages; attaching one twice keeps one. Either thread may call.
  void Attach(FrameOutput* output);
  void Detach(FrameOutput* output);
  // The keyboard lamps: from now on they leave with their cycle's frame, ahead
  // of its device bytes, and also while OutputsSuspended is set (the lamp step
  // goes on then; the exit's restore is what ends the music's hold on them).
  // nullptr gives them back to the lamp step. Either thread may call.
  void SetLamps(CycleLamps* lamps);
  // Runs `change` between two stages (an output's new settings).
  void Locked(const std::function<void()>& change);
  // RELAY_MIN_MS, applied to every output; change it under Locked.
  RelayHold& Relays() { return relay_hold_; }

  // Sets OutputsSuspended (the exit path has already set it; setting it here
  // too means nothing can follow), then 0x00, 0x40, 0x80 to the controller,
  // data 0 and control 11 to the parallel port, and releases the port library;
  // each frame output's AllOff. No command bytes and no serial frame. Runs once; later calls do
  // nothing.
  void AllOffSequence(SharedState& state);

 private:
  void Write(const TimedFrame& timed, const std::vector<uint8_t>& commands);
  void WriteLamps(const TimedFrame& timed);  // under send_mutex_
  void SenderLoop();

  UsbLink* usb_;
  SerialLink* serial_;
  ParallelPort* lpt_;
  std::vector<FrameOutput*> outputs_;  // under send_mutex_
  // Set under send_mutex_; the worker also reads it to take the cycle's lamps.
  std::atomic<CycleLamps*> lamps_{nullptr};
  std::mutex send_mutex_;
  bool all_off_sent_ = false;  // under send_mutex_
  RelayHold relay_hold_;       // RELAY_MIN_MS; under send_mutex_

  // The delayed frames and the commands waiting for the sender, under
  // queue_mutex_; the worker takes only this lock while a delay is set.
  std::mutex queue_mutex_;
  std::condition_variable queue_wake_;
  FrameRelease release_;
  std::vector<uint8_t> commands_;
  SharedState* state_ = nullptr;  // the state whose OutputsSuspended the sender heeds
  bool stop_ = false;
  std::atomic<int> delay_ms_{0};
  std::thread sender_;  // started with the first delay
};

}  // namespace lumiglow
