// `lumiglow --calibrate [--output SINK] [--microphone SOURCE] [--no-save]`:
// clicks played into the output, heard on its monitor and by a microphone;
// the speaker's delay printed with the output delay that puts the lamps in
// step with it, which is kept as OUT_DELAY_MS unless --no-save.
#pragma once

#include <string>
#include <vector>

namespace lumiglow {

struct ProgramOptions;

// The program's own sound-to-light latency on these clicks: from each click's
// arrival on the monitor to the end of the cycle that first lights a channel
// for it, plus the capture's fragment; the median, in ms. The engine runs on
// the monitor's recording as it would live.
double OwnLatencyMs(const std::vector<float>& monitor, const std::vector<double>& click_ms);

// 0 after the figures were printed (and saved), 1 with one line saying why not.
int RunCalibration(const ProgramOptions& options);

}  // namespace lumiglow
