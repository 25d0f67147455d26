// One question to a Pulse server on a private main loop, for the short
// look-ups (the sources, the default output, an output's latency).
#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>
#include <string>

namespace lumiglow {

// `ask` starts the operation once the connection is ready; the callbacks set
// `done` (and `error` when the answer failed).
struct PulseQuery {
  std::function<pa_operation*(pa_context*, PulseQuery*)> ask;
  std::string error;
  bool done = false;
};

// Connects, asks and waits for `done` at most `timeout`; false with `error`
// set when no server answered or the answer failed.
bool RunPulseQuery(PulseQuery& query, std::chrono::milliseconds timeout, std::string& error);

}  // namespace lumiglow
