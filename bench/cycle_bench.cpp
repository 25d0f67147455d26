// Prints, from one run, the time of a bare FFTW 4096-point real transform and of
// one whole engine cycle's work (fetch, analysis, scaling, a light mode), and
// their ratio. The goal is a cycle costing at most 1.5 times the bare transform.
// Then the real program renders a long sound file offline: its peak memory and
// cycles per second beside the engine's own; and the program's own start-up times.
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "controls/controls.h"
#include "delay_bench.h"
#include "engine/engine.h"
#include "long_render.h"
#include "platform/audio/clip_source.h"
#include "platform/audio/demo_clip.h"
#include "startup_bench.h"

namespace {

using Clock = std::chrono::steady_clock;

// Best of several rounds, in nanoseconds per call: the least disturbed figure.
// `before_round` runs untimed before each round.
template <typename F, typename G>
double NanosPerCall(F&& call, int calls_per_round, int rounds, G&& before_round) {
  double best = 1e30;
  for (int r = 0; r < rounds; ++r) {
    before_round();
    const auto start = Clock::now();
    for (int i = 0; i < calls_per_round; ++i) call();
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    best = std::min(best, ns / calls_per_round);
  }
  return best;
}

}  // namespace

int main() {
  using namespace lumiglow;
  constexpr int kCalls = 2000;
  // First, while this process is small (see MeasureLongRender).
  const bench::LongRender render = bench::MeasureLongRender();

  float* in = fftwf_alloc_real(4096);
  fftwf_complex* out = fftwf_alloc_complex(2049);
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(4096, in, out, FFTW_ESTIMATE);
  for (int i = 0; i < 4096; ++i) in[i] = std::sin(0.05f * static_cast<float>(i));

  Controls controls;
  Engine engine(controls);
  engine.State().LightMode = kModeManual;
  controls.SetState(ctl::kModeBox, kModeManual);
  const auto nothing = [] {};
  // Rounds of 180 cycles: the 10-second demo lasts about 200, so every timed
  // cycle analyses music, never the silence after its end.
  constexpr int kCycles = 180, kRounds = 100;

  // The samples as a live instance gets them: from the demo, started again
  // before each round, so they are in the cache as the capture queue's are
  // (and the render's, which come from a small resampler block).
  ClipRecordingSource demo(MakeDemoClip(), ClipRecordingSource::Timing::kOffline);
  engine.SetRecordingSource(&demo);
  const double cycle_ns = NanosPerCall([&] { engine.WorkerCycle(); }, kCycles, kRounds,
                                       [&] { demo.StartRecording(); });
  const double fft_ns = NanosPerCall([&] { fftwf_execute(plan); }, kCycles, kRounds, nothing);

  // For comparison with earlier runs: a source of 141 MB, each cycle's samples
  // read once, from main memory.
  SoundClip long_clip;
  {
    const SoundClip once = MakeDemoClip();
    while (long_clip.samples.size() < 4096 + 1103ull * kCalls * 16)
      long_clip.samples.insert(long_clip.samples.end(), once.samples.begin(), once.samples.end());
  }
  ClipRecordingSource streamed(std::move(long_clip), ClipRecordingSource::Timing::kOffline);
  engine.SetRecordingSource(&streamed);
  streamed.StartRecording();
  const double streamed_ns =
      NanosPerCall([&] { engine.WorkerCycle(); }, kCalls, 8, nothing);
  engine.SetRecordingSource(nullptr);

  std::printf("bare FFTW 4096-point r2c transform: %8.2f us\n", fft_ns / 1000.0);
  std::printf("one engine cycle (manual mode):     %8.2f us\n", cycle_ns / 1000.0);
  std::printf("cycle / transform ratio:            %8.2f  (goal: at most 1.50)\n",
              cycle_ns / fft_ns);
  std::printf(
      "  the cycle with its samples from main memory (141 MB read once): %.2f us, ratio %.2f\n",
      streamed_ns / 1000.0, streamed_ns / fft_ns);

  fftwf_destroy_plan(plan);
  fftwf_free(in);
  fftwf_free(out);
  bench::PrintLongRender(render, cycle_ns);
  PrintStartupTimes(LUMIGLOW_BINARY);
  bench::PrintOutputDelayTiming();
  bench::PrintCalibrationErrors(LUMIGLOW_BINARY);
  bench::PrintSpeakerStep(LUMIGLOW_BINARY);
  return 0;
}
