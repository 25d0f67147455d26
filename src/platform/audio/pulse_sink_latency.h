// How late an output plays what it is given, as the Pulse server tells it: the
// sink's latency and the latency offset of its active port (where users set
// the lag of a Bluetooth or HDMI speaker), found from the monitor source the
// lamps listen to.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace lumiglow {

struct SinkLatency {
  std::string sink;            // the output whose monitor was named
  int64_t latency_us = 0;      // the sink's own latency
  int64_t port_offset_us = 0;  // its active port's latency offset (0 without a card port)
};

// Nothing when `monitor_source` is not the monitor of an output, or no server
// answers within `timeout`.
std::optional<SinkLatency> QueryMonitoredSinkLatency(
    const std::string& monitor_source,
    std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

}  // namespace lumiglow
