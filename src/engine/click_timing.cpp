/*
 * Builds a test train of clicks, finds click starts in a recording, and compares two lists of
 * starts to measure a speaker's delay. ClickTrain returns the samples to play along with the click
 * times. FindClicks turns each recording, from the monitor and from the microphone, into start
 * times. MatchClicks tries the lag given by every pair of clicks, keeps the lag that most monitor
 * clicks share, and reports the median and spread of the matched lags, or one line saying why the
 * match failed.
 */
#include "engine/click_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumiglow {
namespace {

constexpr double kLeadMs = 300;
constexpr double kSpacingsMs[] = {450, 610, 520, 700, 480, 650, 560};
constexpr double kClickLengthMs = 3;
constexpr float kClickLevel = 0.8f;
constexpr double kRefractoryMs = 200;
constexpr double kPairWindowMs = 5;
constexpr double kLongestLagMs = 5500;

}  // namespace

std::vector<float> ClickTrain(std::vector<double>& click_ms) {
  click_ms = {kLeadMs};
  // The starts begin at 300 ms and add each spacing in turn: 300, 750, 1360, 1880, 2580, 3060,
  // 3710 and 4270 ms, eight clicks.
  for (double spacing : kSpacingsMs) click_ms.push_back(click_ms.back() + spacing);
  // Converts milliseconds to a sample index at 22050 samples a second, truncated: 300 ms gives
  // sample 6615.
  const auto at = [](double ms) { return static_cast<std::size_t>(ms * kClickRate / 1000); };
  // 500 ms of silence follows the last start: at(4770) gives 105178 samples.
  std::vector<float> samples(at(click_ms.back() + 500), 0.0f);
  for (double start : click_ms)
    for (std::size_t n = at(start); n < at(start + kClickLengthMs); ++n) samples[n] = kClickLevel;
  return samples;
}

std::vector<double> FindClicks(const std::vector<float>& samples, int rate) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  // Far above silence, and well above what the quiet between the clicks holds.
  const float threshold = std::max(0.02f, 0.4f * peak);
  std::vector<double> clicks;
  for (std::size_t n = 0; n < samples.size(); ++n) {
    if (std::fabs(samples[n]) < threshold) continue;
    const double ms = 1000.0 * static_cast<double>(n) / rate;
    // Only the first loud sample of a click counts; loud samples within 200 ms of the last kept
    // start belong to the same click.
    if (clicks.empty() || ms - clicks.back() >= kRefractoryMs) clicks.push_back(ms);
  }
  return clicks;
}

double MedianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  // An odd count takes the middle value, and an even count averages the two middle values: {1, 3,
  // 8, 9} gives 5.5.
  return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

SpeakerDelay MatchClicks(const std::vector<double>& monitor_ms,
                         const std::vector<double>& microphone_ms, double tolerance_ms) {
  SpeakerDelay result;
  result.played = static_cast<int>(monitor_ms.size());
  if (monitor_ms.empty()) {
    result.why = "the output's monitor heard none of the clicks played into it";
    return result;
  }
  if (microphone_ms.empty()) {
    result.why = "the microphone heard none of the clicks";
    return result;
  }
  // The lags of the clicks matched at `lag`, one for each monitor click heard.
  const auto lags_at = [&](double lag) {
    std::vector<double> lags;
    for (double m : monitor_ms) {
      for (double c : microphone_ms) {
        // Each monitor click takes the first microphone click within 5 ms of the candidate lag and
        // records that click's own lag, so the kept lags can differ by up to 10 ms.
        if (std::fabs(c - m - lag) <= kPairWindowMs) {
          lags.push_back(c - m);
          break;
        }
      }
    }
    return lags;
  };
  std::vector<double> best;
  for (double m : monitor_ms) {
    for (double c : microphone_ms) {
      const double lag = c - m;
      // Every monitor and microphone pair proposes a lag; lags below -5 ms or above 5500 ms are
      // not tried.
      if (lag < -kPairWindowMs || lag > kLongestLagMs) continue;
      std::vector<double> lags = lags_at(lag);
      // Only a strictly longer list replaces the best one, so among equally good lags the first
      // pair tried wins.
      if (lags.size() > best.size()) best = std::move(lags);
    }
  }
  result.heard = static_cast<int>(best.size());
  // At least half the played clicks and at least three must match: with 8 played, 4 matched passes
  // and 3 fails.
  if (best.size() * 2 < monitor_ms.size() || best.size() < 3) {
    result.why = "the microphone heard only " + std::to_string(best.size()) + " of the " +
                 std::to_string(monitor_ms.size()) + " clicks in step";
    return result;
  }
  const auto [low, high] = std::minmax_element(best.begin(), best.end());
  result.median_ms = MedianOf(best);
  result.spread_ms = *high - *low;
  // With the default 8 ms tolerance, lags of 120, 123 and 131 ms give a spread of 11 ms and fail.
  if (result.spread_ms > tolerance_ms) {
    char line[120];
    std::snprintf(line, sizeof line, "the clicks heard disagree by %.0f ms", result.spread_ms);
    result.why = line;
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace lumiglow
