// Plays a sound into an output while recording, at the same time, the
// output's monitor and a microphone, each recording's first sample placed on
// one clock so the two can be compared to the millisecond.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace lumiglow {

struct ClickRecordings {
  std::vector<float> monitor;     // 22050 Hz mono
  std::vector<float> microphone;  // 22050 Hz mono
  // When the microphone's first sample was taken, less the monitor's, in ms.
  double microphone_start_ms = 0;
  // The same instant on the steady clock, for what is timed beside the run.
  std::chrono::steady_clock::time_point microphone_start;
  std::string error;  // one line; empty when all three streams ran
};

// `sink` empty: the default output; `microphone` empty: the default input.
// Records for `seconds` from the moment the sound starts.
ClickRecordings PlayAndRecord(const std::string& sink, const std::string& microphone,
                              const std::vector<float>& sound, double seconds);

}  // namespace lumiglow
