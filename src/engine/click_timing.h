// Finding a train of clicks in two recordings of it, the output's monitor and
// a microphone, and how much later the microphone heard them: the speaker's
// delay. Pure logic over samples; the recording is the platform's.
#pragma once

#include <string>
#include <vector>

namespace lumiglow {

inline constexpr int kClickRate = 22050;  // samples a second, as the capture takes them

// The clicks played: short loud pulses at uneven spacing, so no delay can pass
// for another by a whole spacing. `click_ms` gets each click's start.
std::vector<float> ClickTrain(std::vector<double>& click_ms);

// The start of each click heard, in ms from the recording's first sample: a
// sample far above the recording's quiet, at least 200 ms after the last one.
std::vector<double> FindClicks(const std::vector<float>& samples, int rate = kClickRate);

struct SpeakerDelay {
  bool ok = false;
  std::string why;       // one line when not ok
  double median_ms = 0;  // microphone minus monitor, the median over the clicks
  double spread_ms = 0;  // the largest less the smallest of them
  int heard = 0;         // clicks found in both
  int played = 0;        // clicks found on the monitor
};

// Pairs each click on the monitor with the microphone's at the one lag most
// clicks agree on (0..5500 ms). Fails when the microphone heard fewer than
// half of them or they disagree by more than `tolerance_ms`.
SpeakerDelay MatchClicks(const std::vector<double>& monitor_ms,
                         const std::vector<double>& microphone_ms, double tolerance_ms = 8);

double MedianOf(std::vector<double> values);

}  // namespace lumiglow
