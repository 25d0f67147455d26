/*
 * Turns a sink's latency into the output delay and runs a follower thread that, once a second,
 * asks which source is heard, queries the latency of the sink it monitors, writes the figures into
 * the delay box's tooltip and pushes a changed value to the box and to `apply`. The follower and
 * Stop share `stop_` under `mutex_`; Stop wakes and joins the thread, then gives the box its own
 * tooltip back.
 */
#include "app/core/server_delay.h"

#include <algorithm>
#include <chrono>

#include "controls/controls.h"
#include "outputs/output_delay.h"

namespace lumiglow {
namespace {

constexpr std::chrono::seconds kFollowPeriod{1};

// The box's own tooltip (as the language file has it), without the server's line.
std::string OwnTip(const Controls& controls) {
  const std::string tip = controls.Tooltip(ctl::kOutDelayBox);
  return tip.substr(0, tip.find('\n'));
}

// Rounds microseconds to the nearest millisecond, halves away from zero: 1500 gives 2, -1500 gives
// -2, 1499 gives 1.
int64_t Ms(int64_t us) {
  return (us + (us >= 0 ? 500 : -500)) / 1000;
}

}  // namespace

int ServerDelayMs(const SinkLatency& latency, int own_ms) {
  // Example: latency 100000 us, offset 0, own 55 gives 100 - 55 = 45; a sum below zero is left to
  // the clamp.
  return ClampOutputDelayMs(Ms(latency.latency_us) + Ms(latency.port_offset_us) - own_ms);
}

std::string ServerDelayLine(const SinkLatency& latency, int own_ms) {
  return latency.sink + ": " + std::to_string(Ms(latency.latency_us)) + " + " +
         std::to_string(Ms(latency.port_offset_us)) + " - " + std::to_string(own_ms) + " = " +
         std::to_string(ServerDelayMs(latency, own_ms)) + " ms";
}

ServerDelay::ServerDelay(Controls& controls, Heard heard, Apply apply)
    : controls_(controls), heard_(std::move(heard)), apply_(std::move(apply)) {
  // Started in the body, so every member is already initialised when Loop runs.
  thread_ = std::thread([this] { Loop(); });
}

void ServerDelay::Stop() {
  {
    std::lock_guard lock(mutex_);
    // A second call, such as the destructor's after an explicit Stop, returns here.
    if (stop_) return;
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  controls_.SetTooltip(ctl::kOutDelayBox, OwnTip(controls_));
}

void ServerDelay::Loop() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // Unlocked while following, because Follow takes the same non-recursive mutex itself.
    lock.unlock();
    Follow();
    lock.lock();
    // Waits up to a second, but wakes at once when Stop sets `stop_` and notifies.
    wake_.wait_for(lock, kFollowPeriod, [this] { return stop_; });
  }
}

// A microphone or line input hears the speaker itself: no delay is wanted.
void ServerDelay::Follow() {
  const std::string heard = heard_();
  // Nothing heard: box, tooltip and devices are left as they are.
  if (heard.empty()) return;
  const std::optional<SinkLatency> latency = QueryMonitoredSinkLatency(heard);
  const int ms = latency ? ServerDelayMs(*latency) : 0;
  std::lock_guard lock(mutex_);
  // Checked under the lock, so no tooltip or value is written once Stop has begun.
  if (stop_) return;
  const std::string own_tip = OwnTip(controls_);
  const std::string tip = latency ? own_tip + "\n" + ServerDelayLine(*latency) : own_tip;
  if (tip != controls_.Tooltip(ctl::kOutDelayBox)) controls_.SetTooltip(ctl::kOutDelayBox, tip);
  // `applied_` starts empty, so the first result is always applied, even 0.
  if (applied_ == ms) return;
  applied_ = ms;
  controls_.SetState(ctl::kOutDelayBox, ms);
  apply_(ms);
}

}  // namespace lumiglow
