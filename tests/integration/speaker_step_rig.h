// The lamps against a late speaker on a private sound server: `spk` is the
// output, a loopback carries its monitor into `room` L ms later, and
// `room.monitor` stands for the microphone. The program is calibrated there,
// then listens live to `spk.monitor` with its serial port on a pseudo-terminal
// while clicks play into `spk`; each click's arrival on `room.monitor` is set
// against the frame that first lights a channel for it. Shared by the rig test
// and the benchmark.
#pragma once

#include <string>
#include <vector>

namespace lumiglow::testing {

struct SpeakerStep {
  std::string why;                 // empty when the run went through
  std::string calibration;         // what --calibrate printed
  int output_delay_ms = -1;        // the OUT_DELAY_MS it kept
  int clicks = 0;                  // clicks heard on room.monitor
  std::vector<double> offsets_ms;  // lighting frame less click, per click paired
  double median_ms = 0;            // of offsets_ms
  double calibrated_own_ms = -1;   // the own latency the calibration took off
  // The same latency as the live run shows it: the lighting frame less the
  // click on spk.monitor less the output delay; the median over the clicks.
  double live_own_ms = 0;
};

// `trains` click trains one after another; `binary` is the program.
SpeakerStep MeasureSpeakerStep(const std::string& binary, int late_ms, int trains);

}  // namespace lumiglow::testing
