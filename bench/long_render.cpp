/*
 * Measures the real program rendering a long file offline. It writes a stereo WAV of the looped
 * demo into a temporary folder and reads it once, so the page cache holds it. It then runs the
 * headless binary on it twice, keeping the faster run. Each run records wall time, the child's CPU
 * time, faults and switches from wait4, and how busy all cores were. PrintLongRender turns the
 * chosen run into cycles per second beside the engine cycle time it is given.
 */
#include "long_render.h"

#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/audio/demo_clip.h"
#include "quiet_child.h"
#include "temp_folder.h"

namespace lumiglow::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kFileRate = 44100;
constexpr double kGoalMegabytes = 60.0;

// The demo at 44.1 kHz stereo (each sample twice, the right channel softer),
// repeated: music-like sound for as long as asked. False when it cannot be written.
bool WriteLongFile(const fs::path& file, int minutes) {
  const SoundClip demo = MakeDemoClip();
  // Each demo sample fills two consecutive frames of two shorts, so the block holds four shorts
  // per sample.
  std::vector<short> block(demo.samples.size() * 2 * 2);
  for (std::size_t i = 0; i < demo.samples.size(); ++i) {
    const auto left = static_cast<short>(demo.samples[i] * 30000.0f);
    const auto right = static_cast<short>(demo.samples[i] * 20000.0f);
    for (std::size_t k = 0; k < 2; ++k) {
      block[(2 * i + k) * 2] = left;
      block[(2 * i + k) * 2 + 1] = right;
    }
  }
  SF_INFO info{};
  info.samplerate = kFileRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!sound) return false;
  // For example, 120 minutes is 317,520,000 frames. The last block is cut short to fit.
  auto frames_left = static_cast<sf_count_t>(minutes) * 60 * kFileRate;
  bool written = true;
  while (frames_left > 0 && written) {
    const sf_count_t frames = std::min<sf_count_t>(frames_left, block.size() / 2);
    // The first short write stops the loop, and the function then reports false.
    written = sf_writef_short(sound, block.data(), frames) == frames;
    frames_left -= frames;
  }
  return sf_close(sound) == 0 && written;
}

// Reads the whole file once and throws it away, so the timed render finds it in
// the page cache: a render that reads it cold (say, after a build pushed it out)
// times the disk, not the program. The seconds it took, or -1.
double WarmPageCache(const fs::path& file) {
  const auto start = std::chrono::steady_clock::now();
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return -1.0;
  std::vector<char> block(1 << 20);
  // Reads 1 MiB blocks until one comes back short. feof then tells the end of the file from a read
  // error.
  while (std::fread(block.data(), 1, block.size(), in) == block.size()) {
  }
  const bool whole = std::feof(in) != 0;
  std::fclose(in);
  if (!whole) return -1.0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Busy and total jiffies of all cores, from /proc/stat; zeros when unreadable.
std::pair<double, double> MachineJiffies() {
  std::FILE* in = std::fopen("/proc/stat", "r");
  if (!in) return {0.0, 0.0};
  double v[8] = {};
  const int got = std::fscanf(in, "cpu %lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2],
                              &v[3], &v[4], &v[5], &v[6], &v[7]);
  std::fclose(in);
  if (got != 8) return {0.0, 0.0};
  // Of the eight fields on the first cpu line, the fourth and fifth are idle and disk wait. Busy
  // is everything else. Only the ratio of differences is used, so the unit does not matter.
  const double idle = v[3] + v[4];  // idle and waiting for the disk
  double total = 0.0;
  for (const double x : v) total += x;
  return {total - idle, total};
}

void Render(const fs::path& folder, const fs::path& sound, LongRender& run) {
  // The data folder sits inside the temporary folder, so the render keeps nothing of the user's.
  const std::string data = (folder / "data").string();
  const std::vector<std::string> text{LUMIGLOW_BINARY, "--headless",   "--offline",
                                      "--input",       sound.string(), "--trace",
                                      "/dev/null",     "--data-dir",   data};
  const auto machine_before = MachineJiffies();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = SpawnQuiet(text);
  int status = 0;
  rusage usage{};
  // If the spawn or the wait fails, run keeps the values it was given and ended_well is not set
  // here.
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return;
  run.wall_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto machine_after = MachineJiffies();
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  run.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  run.system_seconds = seconds(usage.ru_stime);
  run.major_faults = usage.ru_majflt;
  run.involuntary_switches = usage.ru_nivcsw;
  // Only when the total moved, so the share never divides by zero.
  if (machine_after.second > machine_before.second)
    run.machine_busy = (machine_after.first - machine_before.first) /
                       (machine_after.second - machine_before.second);
  // ru_maxrss is in kilobytes, which gives megabytes after dividing by 1024.
  run.peak_megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.ended_well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

LongRender MeasureLongRender() {
  LongRender render;
  const char* minutes_text = std::getenv("LUMIGLOW_RENDER_MINUTES");
  // A non-numeric value reads as 0 and is raised to 1. Unset means two hours.
  render.minutes = minutes_text ? std::max(1, std::atoi(minutes_text)) : 120;
  std::optional<testing::TempFolder> temp;
  try {
    temp.emplace();
  } catch (const std::system_error&) {
    render.failure = "no temporary folder";
    return render;
  }
  const fs::path& folder = temp->Path();
  const fs::path sound = folder / "long.wav";
  if (WriteLongFile(sound, render.minutes)) {
    render.file_megabytes = static_cast<double>(fs::file_size(sound)) / 1e6;
    render.warm_up_seconds = WarmPageCache(sound);
    // Twice, keeping the faster: one render is a few seconds, and a busy moment
    // of the machine can double it.
    LongRender runs[2] = {render, render};
    for (LongRender& run : runs) Render(folder, sound, run);
    // The second run wins only if it ended well and was faster. Otherwise the first is kept,
    // whatever its outcome.
    const int faster = runs[1].ended_well && runs[1].wall_seconds < runs[0].wall_seconds ? 1 : 0;
    render = runs[faster];
    render.other_wall_seconds = runs[1 - faster].wall_seconds;
  } else {
    render.failure = "cannot write the sound file in " + folder.string();
  }
  return render;
}

void PrintLongRender(const LongRender& render, double engine_cycle_ns) {
  if (!render.failure.empty()) {
    std::printf("long render: %s\n", render.failure.c_str());
    return;
  }
  // One cycle takes 1102.5 samples at 22050 Hz.
  const double cycles = render.minutes * 60.0 * 20.0;
  std::printf(
      "offline render of a %d-minute 44.1 kHz stereo WAV (%.0f MB), trace to /dev/null:%s\n",
      render.minutes, render.file_megabytes, render.ended_well ? "" : "  (the program FAILED)");
  if (render.warm_up_seconds >= 0.0)
    std::printf(
        "  the file was read once before the timed render (%.1f s): it comes from the page cache\n",
        render.warm_up_seconds);
  else
    std::printf("  the file could not be read before the render: it may come from the disk\n");
  std::printf("  peak resident memory:   %8.1f MB  (goal: under %.0f MB)\n", render.peak_megabytes,
              kGoalMegabytes);
  std::printf("  render speed:           %8.0f cycles/s  (%.0f per CPU second; %.1f s, "
              "the other render %.1f s)\n",
              cycles / render.wall_seconds, cycles / render.cpu_seconds, render.wall_seconds,
              render.other_wall_seconds);
  std::printf(
      "  where the time went:    %.1f s CPU (%.1f s of it in the kernel), %ld pages from the disk,\n"
      "                          %ld times put aside; all cores %.0f %% busy meanwhile\n",
      render.cpu_seconds, render.system_seconds, render.major_faults,
      render.involuntary_switches, render.machine_busy * 100.0);
  std::printf("  the engine cycle alone: %8.0f cycles/s\n", 1e9 / engine_cycle_ns);
  // A render at 4800 cycles/s beside a 50 us engine cycle (20,000 cycles/s) gives 0.24.
  std::printf("  render / engine:        %8.2f  (goal: at least 0.25)\n",
              cycles / render.wall_seconds / (1e9 / engine_cycle_ns));
}

}  // namespace lumiglow::bench
