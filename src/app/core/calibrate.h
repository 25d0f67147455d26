// `lumiglow --calibrate [--output SINK] [--microphone SOURCE] [--no-save]`:
// clicks played into the output, heard on its monitor and by a microphone;
// the speaker's delay printed with the output delay that puts the lamps in
// step with it, which is kept as OUT_DELAY_MS unless --no-save.
#pragma once

#include <string>
#include <vector>

#include "engine/click_timing.h"

namespace lumiglow {

struct ProgramOptions;

// The program's own sound-to-light latency on these clicks: from each click's
// arrival on the monitor to the end of the cycle that first lights a channel
// for it; the median, in ms. The engine runs on the monitor's recording as it
// would live.
double OwnLatencyMs(const std::vector<float>& monitor, const std::vector<double>& click_ms);

struct Measurement {
  bool ok = false;
  std::string why;  // one line when not ok
  SpeakerDelay speaker;
  double own_ms = 0;  // the program's own sound-to-light latency on the clicks
  int output_ms = 0;  // the speaker's delay less it, never below 0
};

// The whole measurement: clicks into `sink` (empty: the default output), heard
// on its monitor and by `microphone` (empty: the default input). Takes about
// ten seconds; any thread.
Measurement MeasureOutputDelay(const std::string& sink, const std::string& microphone);
std::string SpeakerDelayLine(const Measurement& m);  // "speaker delay N ms (spread ...)"
std::string OutputDelayLine(const Measurement& m);   // "output delay M ms (...)"

// 0 after the figures were printed (and saved), 1 with one line saying why not.
int RunCalibration(const ProgramOptions& options);

}  // namespace lumiglow
