#include "app/core/calibrate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/core/command_line.h"
#include "app/core/engine_startup.h"
#include "controls/controls.h"
#include "engine/click_timing.h"
#include "engine/engine.h"
#include "outputs/output_delay.h"
#include "platform/audio/clip_source.h"
#include "platform/audio/pulse_click_run.h"
#include "settings/settings_file.h"
#include "texts/terminal_lines.h"

namespace lumiglow {
namespace {

// Long enough for the longest delay the box takes after the last click.
constexpr double kAfterTrainSeconds = kMaxOutputDelayMs / 1000.0 + 0.8;
// Manual thresholds low enough that each click lights channels and the quiet
// between them none, the same on every run.
constexpr int kManualMode = 1;
constexpr int kClickThreshold = 1;
// One worker cycle of the recording: 50 ms.
constexpr double kCycleSamples = kClickRate / 20.0;

// From each click to the end of the cycle that first lights channels for it,
// with the cycles' grid started `skip` samples into the recording.
std::vector<double> LightingLags(const std::vector<float>& monitor,
                                 const std::vector<double>& click_ms, std::size_t skip) {
  Controls controls;
  Engine engine(controls);
  ClipRecordingSource source(
      SoundClip{
          std::vector<float>(monitor.begin() + static_cast<std::ptrdiff_t>(skip), monitor.end())},
      ClipRecordingSource::Timing::kOffline);
  engine.SetRecordingSource(&source);
  StartValues values;
  values.light_mode = kManualMode;
  values.thresholds = std::array<int, 18>{};
  values.thresholds->fill(kClickThreshold);
  PrepareEngine(engine, values);
  source.StartRecording();
  const double skip_ms = 1000.0 * static_cast<double>(skip) / kClickRate;
  // The end of each cycle that lit more channels than the one before.
  std::vector<double> lit_ends;
  int was_lit = 0;
  for (int64_t cycle = 1; !source.Finished(); ++cycle) {
    engine.WorkerCycle();
    int lit = 0;
    for (int c = 1; c <= 18; ++c) lit += engine.State().ChannelStates[c] != 0 ? 1 : 0;
    if (lit > was_lit)
      lit_ends.push_back(
          skip_ms +
          1000.0 * static_cast<double>(ClipRecordingSource::WindowEndOfCycle(cycle)) / kClickRate);
    was_lit = lit;
  }
  std::vector<double> lags;
  for (double click : click_ms) {
    for (double end : lit_ends) {
      if (end >= click && end - click < 400) {
        lags.push_back(end - click);
        break;
      }
    }
  }
  return lags;
}

}  // namespace

double OwnLatencyMs(const std::vector<float>& monitor, const std::vector<double>& click_ms) {
  // Live, where a click falls between two cycles is chance; one grid would
  // give the latency of its own few phases, so five grids 10 ms apart share it.
  constexpr int kGrids = 5;
  std::vector<double> own;
  for (int g = 0; g < kGrids; ++g) {
    const auto skip = static_cast<std::size_t>(g * kCycleSamples / kGrids);
    if (skip >= monitor.size()) break;
    const std::vector<double> lags = LightingLags(monitor, click_ms, skip);
    own.insert(own.end(), lags.begin(), lags.end());
  }
  if (own.empty()) return -1;
  // No capture fragment on top: live on the speaker rig the frame lighting a
  // channel follows the click on the monitor by this median to within a few
  // ms, and adding the fragment put the lamps 10 ms early.
  return MedianOf(own);
}

Measurement MeasureOutputDelay(const std::string& sink, const std::string& microphone) {
  Measurement result;
  std::vector<double> played_ms;
  const std::vector<float> train = ClickTrain(played_ms);
  const double seconds = static_cast<double>(train.size()) / kClickRate + kAfterTrainSeconds;
  const ClickRecordings heard = PlayAndRecord(sink, microphone, train, seconds);
  if (!heard.error.empty()) {
    result.why = heard.error;
    return result;
  }
  const std::vector<double> on_monitor = FindClicks(heard.monitor);
  std::vector<double> by_microphone = FindClicks(heard.microphone);
  for (double& ms : by_microphone) ms += heard.microphone_start_ms;
  result.speaker = MatchClicks(on_monitor, by_microphone);
  if (!result.speaker.ok) {
    result.why = "calibration failed: " + result.speaker.why + "; nothing saved";
    return result;
  }
  result.own_ms = std::max(0.0, OwnLatencyMs(heard.monitor, on_monitor));
  result.output_ms =
      ClampOutputDelayMs(std::llround(std::max(0.0, result.speaker.median_ms - result.own_ms)));
  result.ok = true;
  return result;
}

std::string SpeakerDelayLine(const Measurement& m) {
  char line[120];
  std::snprintf(line, sizeof line, "speaker delay %.0f ms (spread %.1f ms over %d clicks)",
                m.speaker.median_ms, m.speaker.spread_ms, m.speaker.heard);
  return line;
}

std::string OutputDelayLine(const Measurement& m) {
  char line[120];
  std::snprintf(line, sizeof line, "output delay %d ms (the lamps' own latency %.0f ms taken off)",
                m.output_ms, m.own_ms);
  return line;
}

int RunCalibration(const ProgramOptions& options) {
  const Measurement m = MeasureOutputDelay(options.output, options.microphone);
  if (!m.ok) {
    SayOnTerminal(m.why);
    return 1;
  }
  std::printf("%s\n%s\n", SpeakerDelayLine(m).c_str(), OutputDelayLine(m).c_str());
  std::fflush(stdout);
  if (options.no_save) return 0;
  std::error_code error;
  std::filesystem::create_directories(options.data_dir, error);
  std::filesystem::current_path(options.data_dir, error);
  if (error) {
    SayOnTerminal("cannot use data folder '" + options.data_dir + "': " + error.message());
    return 1;
  }
  SaveOutputDelayMs(m.output_ms);
  return 0;
}

}  // namespace lumiglow
