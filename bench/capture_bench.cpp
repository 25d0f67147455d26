// Prints the figures of the live sound path: sound-to-light latency, the CPU
// use of a live headless instance beside that of cava on the same source, and
// its resident memory. Needs a Pulse server with a null sink (scripts/bench-capture.sh
// sets one up); the figures are printed, never judged.
//
//   lumiglow_capture_bench [--sink NAME] [--onsets N] [--seconds S]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/core/engine_startup.h"
#include "controls/controls.h"
#include "engine/band_analysis.h"
#include "engine/engine.h"
#include "engine/worker_thread.h"
#include "platform/audio/demo_clip.h"
#include "platform/audio/pulse_source.h"
#include "platform/audio/spectrum_analyser.h"
#include "process_cpu.h"
#include "pulse_player.h"
#include "quiet_child.h"

namespace lumiglow::bench {
namespace {

using namespace std::chrono_literals;

// The sample rate that every sample index here is turned into time with: 0.4 * kRate is 8820
// samples, or 400 ms.
constexpr double kRate = 22050.0;

// Fractional milliseconds, so differences below one millisecond still count in the percentiles.
double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// An onset: when it left the player, and when it sounds in the sink by the
// server's latency report.
struct Onset {
  // left is the time the player reported writing the block that held the onset. sounds is worked
  // back from the server's report for that block's last sample.
  Clock::time_point left, sounds;
};

// Silence of 400 to 600 ms (at random, so onsets fall anywhere in the worker's
// cycle), then 200 ms of white noise: a sharp, broadband onset.
class OnsetSignal : public Signal {
 public:
  // Draws the next onset once a sample passes the end of the current burst. The new onset then
  // lands 8820 to 13230 samples later, so that many samples of silence come first, then kBurst
  // samples of noise. The onset's index is queued in pending_ for Written. The mutex is shared
  // with Written and Onsets, which the worker's callback and the prober call from their own
  // threads.
  void Fill(float* out, std::size_t count, uint64_t first) override {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < count; ++i) {
      const uint64_t n = first + i;
      if (n >= next_onset_ + kBurst) {
        next_onset_ =
            n + static_cast<uint64_t>(std::uniform_int_distribution<int>(
                    static_cast<int>(0.4 * kRate), static_cast<int>(0.6 * kRate))(random_));
      }
      // The burst runs from next_onset_ to next_onset_ + kBurst - 1: 4410 noise samples, 200 ms.
      out[i] = n >= next_onset_ ? noise_(random_) : 0.0f;
      if (n == next_onset_) pending_.push_back(n);
    }
  }
  // Turns each queued onset that lies inside the block just written into an Onset, oldest first.
  // Onsets past the block stay queued for a later call.
  void Written(uint64_t first, std::size_t count, Clock::time_point when,
               Clock::time_point last_sounds) override {
    std::lock_guard lock(mutex_);
    while (!pending_.empty() && pending_.front() < first + count) {
      // Example: first = 1000, count = 441 and an onset at 1100 give 340 samples, about 15.4 ms.
      // So the onset sounds 15.4 ms before last_sounds.
      const auto after_onset = static_cast<double>(first + count - 1 - pending_.front());
      onsets_.push_back({when, last_sounds - std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(after_onset / kRate))});
      pending_.erase(pending_.begin());
    }
  }
  // Onsets that have left the player so far.
  std::vector<Onset> Onsets() {
    // Returns a copy, so callers can look at it while the player keeps appending.
    std::lock_guard lock(mutex_);
    return onsets_;
  }

 private:
  static constexpr uint64_t kBurst = static_cast<uint64_t>(0.2 * kRate);
  std::mutex mutex_;
  // A fixed seed, so the gaps and the noise come out the same on every run.
  std::mt19937 random_{20240611};
  std::uniform_real_distribution<float> noise_{-0.5f, 0.5f};
  // The first onset comes at sample 11025, 500 ms in.
  uint64_t next_onset_ = static_cast<uint64_t>(0.5 * kRate);
  // Onset indices filled but not yet reported by Written, in rising order. Written relies on that
  // order when it takes from the front.
  std::vector<uint64_t> pending_;
  std::vector<Onset> onsets_;
};

// The built-in demo, looping: music-like sound for the CPU figures.
class DemoSignal : public Signal {
 public:
  DemoSignal() : clip_(MakeDemoClip()) {}
  // The index wraps at the clip's length, so the demo loops for as long as the player asks.
  void Fill(float* out, std::size_t count, uint64_t first) override {
    for (std::size_t i = 0; i < count; ++i)
      out[i] = clip_.samples[(first + i) % clip_.samples.size()];
  }

 private:
  SoundClip clip_;
};

// Nearest rank: the value at rank ceil(p * n), clamped to 1..n. With 60 values, p = 0.95 picks the
// 57th smallest and p = 0.5 the 30th. Values are taken by copy, so the caller's order is left
// alone.
double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

// How deep the noise onset must reach into the analysis window before the
// spectrum's total passes the silence gate: the part of the latency that the
// window's taper adds, whatever the capture does.
double GateDepthMs() {
  // Tries depths from 1 sample upward. Each depth gets 20 noise draws at the window's tail, where
  // the newest samples sit, and zeros elsewhere. The first depth at which at least half the draws
  // reach 0.1 in bands[18] is returned in ms; for example, a depth of 441 gives 20 ms. It returns
  // -1 if no depth short of the full window passes.
  SpectrumAnalyser analyser;
  std::vector<float> window(kWindowSize), spectrum(2049);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  for (std::size_t depth = 1; depth < kWindowSize; ++depth) {
    int passed = 0;
    for (int draw = 0; draw < 20; ++draw) {
      std::fill(window.begin(), window.end(), 0.0f);
      for (std::size_t i = kWindowSize - depth; i < kWindowSize; ++i) window[i] = noise(random);
      analyser.Compute(window.data(), spectrum.data());
      BandFrame frame;
      SumBands(spectrum.data(), frame);
      SumTotalAndGroups(frame);
      if (frame.bands[18] > 0.1f) ++passed;
    }
    if (passed >= 10) return static_cast<double>(depth) * 1000.0 / kRate;
  }
  return -1.0;
}

void MeasureLatency(const std::string& sink, int onsets_wanted) {
  OnsetSignal signal;
  // The player's buffer is kept small so that "left" stays close to the moment of sounding. It is
  // printed beside the figures.
  constexpr std::chrono::milliseconds kPlayerBuffer{10};
  PulsePlayer player(sink, signal, kPlayerBuffer);
  std::string error;
  // On failure only the latency part is skipped; main still runs the CPU part.
  if (!player.Start(error)) {
    std::printf("latency: %s\n", error.c_str());
    return;
  }
  // The engine records the sink's monitor, so it hears exactly what the player writes. Errors from
  // the source are ignored here.
  PulseRecordingSource source({CaptureTarget::Kind::kNamedSource, sink + ".monitor"},
                              [](const std::string&) {});
  Controls controls;
  Engine engine(controls);
  engine.SetRecordingSource(&source);
  StartValues start;
  // Set up through PrepareEngine as a live instance is, in manual mode, with every threshold at 10
  // and level 35.
  start.light_mode = kModeManual;
  start.level = 35;
  start.thresholds.emplace();
  start.thresholds->fill(10);
  PrepareEngine(engine, start);
  source.StartRecording();

  // A second capture of the same monitor, polled every millisecond: when the
  // onset's samples reach the queue, the capture's own share of the latency.
  SampleRing probe_ring(PulseRecordingSource::kQueueSamples);
  PulseCapture probe({CaptureTarget::Kind::kNamedSource, sink + ".monitor"}, probe_ring,
                     [](const std::string&) {});
  probe.Start();
  std::atomic<bool> probing{true};
  std::vector<double> capture_delays, capture_from_sound;
  // Counts runs of samples at or below 0.01. The first loud sample after more than 6615 quiet ones
  // (0.3 s) is taken as an onset's arrival. Gaps last at least 400 ms, so each burst qualifies
  // once and the noise inside a burst never does. seen stops one onset from being counted twice,
  // and the first three onsets are skipped. The time stamp is when Read returned, not per sample.
  std::thread prober([&] {
    std::vector<float> chunk(1024);
    std::size_t quiet = 0, seen = 0;
    while (probing) {
      const std::size_t n = probe_ring.Read(chunk.data(), chunk.size());
      const auto now = Clock::now();
      for (std::size_t i = 0; i < n; ++i) {
        if (std::fabs(chunk[i]) <= 0.01f) {
          ++quiet;
          continue;
        }
        if (quiet > static_cast<std::size_t>(0.3 * kRate)) {
          const auto onsets = signal.Onsets();
          if (onsets.size() > seen && onsets.size() > 3) {
            capture_delays.push_back(Ms(now - onsets.back().left));
            capture_from_sound.push_back(Ms(now - onsets.back().sounds));
          }
          seen = onsets.size();
        }
        quiet = 0;
      }
      // Sleeps only when the queue was empty, so a backlog is drained without pause.
      if (n == 0) std::this_thread::sleep_for(1ms);
    }
  });

  std::vector<double> latencies, latencies_from_sound;
  int extra_lightings = 0;
  bool dark = false;
  std::size_t matched = 0;
  // Two seconds per wanted onset plus ten: 60 onsets allow 130 s. Onsets come every 0.6 to 0.8 s.
  const auto give_up = Clock::now() + std::chrono::seconds(onsets_wanted * 2 + 10);
  WorkerThread worker;
  // Runs once per engine cycle. Its result is whether more onsets are still wanted and time is
  // left.
  worker.Start(engine, [&] {
    const auto now = Clock::now();
    const auto& lamps = engine.State().ChannelStates;
    // Lit means any channel from index 1 on is at 1; channel 0 is not counted.
    const bool lit =
        std::any_of(lamps.begin() + 1, lamps.end(), [](const auto& s) { return s == 1; });
    // A silent cycle sets the dark latch. Only the first lit, non-silent cycle after it is
    // measured, so a burst that lights several cycles gives one figure.
    if (engine.CycleIsSilent()) {
      if (lit) engine.SetChannel(0, 0);  // dark between onsets, as the hold-off would keep it
      dark = true;
    } else if (lit && dark) {
      dark = false;
      const auto onsets = signal.Onsets();
      // Matches only an onset that has already left the player by this cycle's time. A lighting
      // with no new onset counts as extra. More than one new onset since the last match means some
      // bursts lit nothing.
      if (onsets.size() > matched && onsets.back().left <= now) {
        if (onsets.size() > matched + 1)
          std::printf("  (%zu onsets unseen)\n", onsets.size() - matched - 1);
        // Skip the first onsets while the null sink settles to the low latency.
        if (onsets.size() > 3) {
          latencies.push_back(Ms(now - onsets.back().left));
          latencies_from_sound.push_back(Ms(now - onsets.back().sounds));
        }
        matched = onsets.size();
      } else {
        ++extra_lightings;
      }
    }
    return static_cast<int>(latencies.size()) < onsets_wanted && now < give_up;
  });
  // The worker and the prober, which read signal and probe_ring, end before the probe capture and
  // the player are stopped.
  worker.Wait();
  probing = false;
  prober.join();
  probe.Stop();
  player.Stop();
  const auto dropped = source.DroppedSamples();

  // Returning here also keeps Percentile from being given an empty list.
  if (latencies.empty()) {
    std::printf("latency: no onset was seen\n");
    return;
  }
  std::printf(
      "sound-to-light latency over %zu onsets (noise bursts into '%s', manual mode,\n"
      "from the onset leaving the player, whose buffer is %lld ms, to the end of the first\n"
      "cycle that lights a channel):\n",
      latencies.size(), sink.c_str(), static_cast<long long>(kPlayerBuffer.count()));
  std::printf("  median %6.1f ms   (goal <= 35)\n", Percentile(latencies, 0.5));
  std::printf("  95th   %6.1f ms   (goal <= 60)\n", Percentile(latencies, 0.95));
  std::printf("  min %.1f ms, max %.1f ms; lightings without an onset: %d; samples dropped: %llu\n",
              *std::min_element(latencies.begin(), latencies.end()),
              *std::max_element(latencies.begin(), latencies.end()), extra_lightings,
              static_cast<unsigned long long>(dropped));
  // capture_from_sound is filled in step with capture_delays, so it is not empty either.
  if (!capture_delays.empty()) {
    std::printf(
        "  of which the capture path (onset leaving the player to its samples in the\n"
        "  capture queue): median %.1f ms, 95th %.1f ms\n",
        Percentile(capture_delays, 0.5), Percentile(capture_delays, 0.95));
    std::printf(
        "  from the onset sounding in the sink (the server's latency report for the\n"
        "  player; its own buffer left out): sound-to-light median %.1f ms, 95th %.1f ms;\n"
        "  capture path median %.1f ms, 95th %.1f ms   (goal <= 4)\n",
        Percentile(latencies_from_sound, 0.5), Percentile(latencies_from_sound, 0.95),
        Percentile(capture_from_sound, 0.5), Percentile(capture_from_sound, 0.95));
  }
  // Worked out on its own analyser, after the live run is over.
  std::printf(
      "  of which the window's taper: the onset must be %.1f ms deep in the newest\n"
      "  4096 samples before the spectrum passes the silence gate\n",
      GateDepthMs());
}

// VmRSS or VmHWM in megabytes.
double MemoryMb(pid_t pid, const std::string& key) {
  // Lines read like "VmRSS:   20480 kB". stod skips the spaces, and dividing by 1024 gives 20.0
  // MB. -1 is returned when the key is not found, for example once the process is gone.
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  return -1.0;
}

bool Alive(pid_t pid) {
  // With WNOHANG, waitpid gives 0 while the child still runs. A child that has ended is reaped by
  // this call.
  return waitpid(pid, nullptr, WNOHANG) == 0;
}

// The blocking wait reaps the child, so no zombie is left.
void End(pid_t pid) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// user + system time per thread name, in seconds.
std::map<std::string, double> CpuSecondsByThread(pid_t pid) {
  // Threads with the same name are summed into one entry. If the task folder cannot be listed, the
  // error is ignored and the map comes back empty.
  std::map<std::string, double> by_name;
  std::error_code ignored;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    by_name[name] += CpuSeconds(pid, std::stoi(task.path().filename().string()));
  }
  return by_name;
}

void MeasureCpu(const std::string& sink, int seconds) {
  DemoSignal demo;
  // A media player's usual buffer: the sink then renders at the pace the capture asks for.
  PulsePlayer player(sink, demo, std::chrono::milliseconds(200));
  std::string error;
  if (!player.Start(error)) {
    std::printf("cpu: %s\n", error.c_str());
    return;
  }
  const std::string monitor = sink + ".monitor";
  const pid_t lumiglow = bench::SpawnQuiet(
      {LUMIGLOW_BINARY, "--headless", "--input", "pulse:" + monitor, "--mode", "1"});

  pid_t cava = -1;
  // The path carries this process's id, so two runs at once do not share a config file.
  const std::string cava_config = "/tmp/lumiglow-bench-cava-" + std::to_string(getpid());
  const bool have_cava = std::system("command -v cava >/dev/null 2>&1") == 0;
  if (have_cava) {
    std::ofstream config(cava_config);
    // 20 frames a second and 18 bars, so cava's work sits beside the instance's 20 cycles a
    // second. Raw output to /dev/null leaves drawing out of its figure.
    config << "[general]\nframerate = 20\nbars = 18\n"
           << "[input]\nmethod = pulse\nsource = " << monitor << "\n"
           << "[output]\nmethod = raw\nraw_target = /dev/null\ndata_format = ascii\n";
    config.close();
    cava = bench::SpawnQuiet({"cava", "-p", cava_config});
  }

  std::this_thread::sleep_for(3s);  // start-up is not part of the steady figure
  const double lumiglow_before = CpuSeconds(lumiglow);
  const auto threads_before = CpuSecondsByThread(lumiglow);
  const double cava_before = cava > 0 ? CpuSeconds(cava) : 0.0;
  const auto from = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  // The wall time is measured rather than taken from seconds, so an oversleep does not inflate the
  // share. For example, 0.3 CPU seconds over 30 s is 1 %.
  const double wall = std::chrono::duration<double>(Clock::now() - from).count();
  const double lumiglow_cpu = (CpuSeconds(lumiglow) - lumiglow_before) / wall * 100.0;
  const double cava_cpu = cava > 0 ? (CpuSeconds(cava) - cava_before) / wall * 100.0 : 0.0;
  const auto threads_after = CpuSecondsByThread(lumiglow);
  const double rss = MemoryMb(lumiglow, "VmRSS"), peak = MemoryMb(lumiglow, "VmHWM");
  // Checked before End, which would reap the process and hide whether it had already ended.
  const bool lumiglow_ran = Alive(lumiglow);
  const bool cava_ran = cava > 0 && Alive(cava);
  End(lumiglow);
  if (cava > 0) End(cava);
  std::remove(cava_config.c_str());
  player.Stop();

  std::printf(
      "CPU over %.0f s at 20 cycles per second, user + system time of all threads,\n"
      "while the demo plays into '%s':\n",
      wall, sink.c_str());
  if (!lumiglow_ran) std::printf("  (lumiglow ended early: figures are not valid)\n");
  std::printf("  lumiglow --headless --input pulse:%s  %6.2f %% of one core   (goal < 0.5 %%)\n",
              monitor.c_str(), lumiglow_cpu);
  double capture_cpu = 0.0, worker_cpu = 0.0;
  // A name missing from the earlier snapshot counts all of its time. Threads that ended in between
  // drop out of the list.
  for (const auto& [name, after] : threads_after) {
    const auto before = threads_before.find(name);
    const double used = after - (before == threads_before.end() ? 0.0 : before->second);
    std::printf("    threads named %-16s %6.2f %%\n", name.c_str(), used / wall * 100.0);
    // The kernel keeps 15 characters of a thread's name.
    if (name.rfind("lumiglow-captur", 0) == 0) capture_cpu += used / wall * 100.0;
    if (name.rfind("lumiglow-worker", 0) == 0) worker_cpu += used / wall * 100.0;
  }
  // Both shares must be positive, so neither division is by zero.
  if (lumiglow_cpu > 0.0 && worker_cpu > 0.0) {
    std::printf(
        "  capture thread %.2f %% beside the worker's %.2f %%: %.0f %% of the instance's CPU;\n"
        "  capture / worker: %.2f   (goal <= 1)\n",
        capture_cpu, worker_cpu, capture_cpu / lumiglow_cpu * 100.0, capture_cpu / worker_cpu);
  }
  if (!have_cava) {
    std::printf("  cava: not installed (scripts/bench-capture.sh installs it)\n");
  } else if (!cava_ran) {
    std::printf("  cava ended early: no figure\n");
  } else {
    std::printf("  cava, 20 frames/s, 18 bars, raw output, same source:  %6.2f %% of one core\n",
                cava_cpu);
    if (cava_cpu > 0.0)
      std::printf("  ratio lumiglow / cava: %.2f   (goal <= 0.35)\n", lumiglow_cpu / cava_cpu);
  }
  std::printf(
      "resident memory of the live headless instance: %.1f MB (peak %.1f MB)   (goal < 30 MB)\n",
      rss, peak);
}

}  // namespace
}  // namespace lumiglow::bench

int main(int argc, char** argv) {
  std::string sink = "lumiglow_null";
  int onsets = 60, seconds = 30;
  // Options come in pairs. An unknown option skips its value, and a last argument without a value
  // is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--sink")
      sink = argv[i + 1];
    else if (option == "--onsets")
      onsets = std::atoi(argv[i + 1]);
    else if (option == "--seconds")
      seconds = std::atoi(argv[i + 1]);
  }
  // A non-numeric value reads as 0 through atoi and is raised to 1.
  lumiglow::bench::MeasureLatency(sink, std::max(onsets, 1));
  lumiglow::bench::MeasureCpu(sink, std::max(seconds, 1));
  return 0;
}
