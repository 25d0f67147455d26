// The output delay the sound server suggests while the lamps listen to an
// output's monitor and the user has set none: the output's latency (the sink's
// own plus its port's latency offset) less the program's own sound-to-light
// latency. Followed every second, so a change of output (a Bluetooth speaker
// connected, the default output switched) brings its own delay.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/audio/pulse_sink_latency.h"

namespace lumiglow {

class Controls;

// The time from a sound's arrival on the monitor to the end of the cycle that
// lights a channel, the figure without a calibration: with 40 ms capture
// fragments, live runs on a null output's monitor measured 47 to 58 ms from a
// click on the monitor to the frame that lights it, and the latency benchmark
// 52 ms (median).
inline constexpr int kOwnSoundToLightMs = 55;

// The delay in ms (0..5000) for an output with this latency.
int ServerDelayMs(const SinkLatency& latency, int own_ms = kOwnSoundToLightMs);
// What the box's tooltip adds: where the value came from, in figures.
std::string ServerDelayLine(const SinkLatency& latency, int own_ms = kOwnSoundToLightMs);

class ServerDelay {
 public:
  // `heard`: the source recorded now; `apply`: the delay for the devices.
  // Both are called on the follower's own thread.
  using Heard = std::function<std::string()>;
  using Apply = std::function<void(int ms)>;
  ServerDelay(Controls& controls, Heard heard, Apply apply);
  ~ServerDelay() { Stop(); }
  ServerDelay(const ServerDelay&) = delete;
  ServerDelay& operator=(const ServerDelay&) = delete;

  // A value the user set or measured takes over: the follower ends and the
  // box's tooltip is its own again.
  void Stop();

 private:
  void Loop();
  void Follow();

  Controls& controls_;
  Heard heard_;
  Apply apply_;
  std::optional<int> applied_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace lumiglow
