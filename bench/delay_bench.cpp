// Prints how closely the output delay keeps its time (frames released by the
// output stage's sender against their cycle's time plus the delay), and the
// calibration's error on a rig of a private sound server whose loopback plays
// the clicks L ms late.
#include "delay_bench.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controls/controls.h"
#include "engine/shared_state.h"
#include "outputs/frame_output.h"
#include "outputs/output_stage.h"
#include "speaker_step_rig.h"

namespace lumiglow::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Keeps only the time each frame arrives, under the lock, since frames come from the stage's
// sender rather than from the thread that reads the list. Frame contents are ignored.
class TimedOutput : public FrameOutput {
 public:
  void WriteFrame(const ChannelFrame&, int) override {
    std::lock_guard lock(mutex);
    arrivals.push_back(Clock::now());
  }
  void AllOff() override {}
  std::mutex mutex;
  std::vector<Clock::time_point> arrivals;
};

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

// Sends 100 cycles 50 ms apart through a stage delayed by 130 ms. The nth arrival is paired with
// the nth send, and the error is |arrival - send - 130|. The extra 180 ms of sleep lets the last
// frame be released. The stage's block ends before the arrivals are read.
void PrintOutputDelayTiming() {
  constexpr int kDelayMs = 130;
  constexpr int kCycles = 100;
  Controls controls;
  SharedState state;
  TimedOutput output;
  std::vector<Clock::time_point> cycles;
  {
    OutputStage stage(nullptr, nullptr, nullptr);
    stage.Attach(&output);
    stage.SetOutputDelayMs(kDelayMs);
    for (int n = 0; n < kCycles; ++n) {
      cycles.push_back(Clock::now());
      stage.Send(controls, state);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kDelayMs + 50));
  }
  std::vector<double> errors;
  for (std::size_t n = 0; n < std::min(cycles.size(), output.arrivals.size()); ++n)
    errors.push_back(std::fabs(Ms(output.arrivals[n] - cycles[n]) - kDelayMs));
  std::sort(errors.begin(), errors.end());
  if (errors.empty()) return;
  // Index n/2 is the median and n*99/100 the 99th. With 100 frames the latter is index 99, the
  // largest.
  std::printf(
      "output delay %d ms, %zu frames: release error median %.2f ms, 99%% %.2f ms, "
      "max %.2f ms (goal: within 2 ms)\n",
      kDelayMs, errors.size(), errors[errors.size() / 2], errors[errors.size() * 99 / 100],
      errors.back());
}

void PrintCalibrationErrors(const char* binary) {
  if (std::system("command -v pulseaudio >/dev/null 2>&1") != 0) {
    std::printf("calibration error: pulseaudio is not installed\n");
    return;
  }
  // For each delay, a private server is started in a fresh runtime folder with two null sinks. A
  // loopback plays spk's monitor into room late_ms later, then the binary calibrates against them
  // and the server is killed.
  for (const int late_ms : {150, 600, 2000}) {
    // A server of its own, so the rig never meets the user's sound.
    const std::string script =
        "d=$(mktemp -d); export XDG_RUNTIME_DIR=$d PULSE_RUNTIME_PATH=$d/pulse "
        "PULSE_SERVER=unix:$d/pulse/native; "
        "pulseaudio --daemonize=yes --exit-idle-time=-1 -n "
        "--load=module-native-protocol-unix >/dev/null 2>&1; "
        "for i in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done; "
        "pactl load-module module-null-sink sink_name=spk >/dev/null; "
        "pactl load-module module-null-sink sink_name=room >/dev/null; "
        "pactl load-module module-loopback source=spk.monitor sink=room latency_msec=" +
        std::to_string(late_ms) + " >/dev/null; sleep 1; '" + std::string(binary) +
        "' --calibrate --output spk --microphone room.monitor --no-save 2>&1; "
        "pulseaudio --kill; rm -rf $d";
    FILE* pipe = popen(script.c_str(), "r");
    // A failed popen ends all remaining delays, not just this one.
    if (!pipe) return;
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
    const std::size_t at = output.find("speaker delay ");
    if (at == std::string::npos) {
      std::printf("calibration at %4d ms: no figure (%s)\n", late_ms, output.c_str());
      continue;
    }
    // The number right after the 14 characters of "speaker delay ". The error is its distance from
    // late_ms; for example, 612 at 600 gives 12.
    const double speaker = std::atof(output.c_str() + at + 14);
    std::printf("calibration at %4d ms: speaker delay %.0f ms, error %.0f ms (goal: within 10)\n",
                late_ms, speaker, std::fabs(speaker - late_ms));
  }
}

void PrintSpeakerStep(const char* binary) {
  if (std::system("command -v pulseaudio >/dev/null 2>&1") != 0) {
    std::printf("in step with the speaker: pulseaudio is not installed\n");
    return;
  }
  constexpr int kLateMs = 600;
  const testing::SpeakerStep step = testing::MeasureSpeakerStep(binary, kLateMs, 4);
  // A non-empty why means the rig gave no offsets.
  if (!step.why.empty()) {
    std::printf("in step with the speaker: no figure (%s)\n", step.why.c_str());
    return;
  }
  const auto [low, high] = std::minmax_element(step.offsets_ms.begin(), step.offsets_ms.end());
  std::printf(
      "in step with the speaker at %d ms (OUT_DELAY_MS %d): median offset %+.1f ms over %zu "
      "clicks, %+.1f..%+.1f (goal: within 15); own latency %.0f ms calibrated, %.1f live\n",
      kLateMs, step.output_delay_ms, step.median_ms, step.offsets_ms.size(), *low, *high,
      step.calibrated_own_ms, step.live_own_ms);
}

}  // namespace lumiglow::bench
