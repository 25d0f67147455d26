// Prints the CPU cost of the web remote: three live instances playing the
// demo side by side in one run, one with the remote off, one with it on and
// nobody watching, one with 5 viewers taking every frame.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "live_program.h"
#include "process_cpu.h"
#include "temp_folder.h"
#include "web_client.h"

namespace fs = std::filesystem;
using lumiglow::bench::CpuSeconds;
using namespace lumiglow::webtest;
using namespace std::chrono_literals;

int main(int argc, char** argv) {
  // The length of the measured window in seconds, taken from the first argument; 20 by default.
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  const lumiglow::testing::TempFolder folder;
  const fs::path& root = folder.Path();
  struct Instance {
    const char* name;
    int port;
    std::unique_ptr<LiveProgram> program;
  };
  std::vector<Instance> instances;
  for (const char* name : {"web remote off", "web remote on, idle", "web remote on, 5 viewers"}) {
    // Only the first instance gets port 0 and so runs without --web; each of the others takes a
    // free port.
    Instance instance{name, instances.empty() ? 0 : FreePort(), nullptr};
    std::vector<std::string> args{"--headless", "--input", "demo", "--data-dir", "."};
    if (instance.port != 0) {
      args.push_back("--web");
      args.push_back(std::to_string(instance.port));
    }
    // instances.size(), taken before the push, names each instance's own subfolder: 0, 1 and 2.
    instance.program = std::make_unique<LiveProgram>(LUMIGLOW_BINARY,
                                                     root / std::to_string(instances.size()), args);
    instances.push_back(std::move(instance));
  }
  // Starts at 1 to skip the instance run without --web. An empty address means that remote did not
  // come up.
  for (std::size_t i = 1; i < instances.size(); ++i)
    if (instances[i].program->WaitForUrl().empty()) {
      std::fprintf(stderr, "the web remote did not start:\n%s\n",
                   instances[i].program->Errors().c_str());
      return 1;
    }

  std::atomic<bool> stop{false};
  std::atomic<long> frames{0}, bytes{0};
  std::vector<std::thread> viewers;
  // All five viewers connect to the third instance; the second keeps its remote idle.
  const int port = instances[2].port;
  const std::string host = "127.0.0.1:" + std::to_string(port);
  // The remote asks for its token on every address, as a browser gets it from the printed address.
  const std::string socket_path = "/ws?token=" + TokenOf(instances[2].program->WaitForUrl());
  for (int v = 0; v < 5; ++v)
    viewers.emplace_back([&] {
      Connection c(port);
      if (!OpenSocket(c, socket_path, host)) return;
      while (!stop) {
        // The 500 ms bound on each read lets every thread notice stop soon after it is set.
        const std::string frame = c.ReadFrame(500ms);
        // Only messages carrying "t":"f" count as frames, while bytes counts every read.
        if (frame.find("\"t\":\"f\"") != std::string::npos) ++frames;
        bytes += static_cast<long>(frame.size());
      }
    });

  std::this_thread::sleep_for(2s);  // start-up and first connections settle
  std::vector<double> before;
  // CpuSeconds is cumulative, so the window's cost is after minus before. This leaves out the 2 s
  // of settling above.
  for (const Instance& i : instances) before.push_back(CpuSeconds(i.program->Pid()));
  const long frames_before = frames, bytes_before = bytes;
  const auto started = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::vector<double> after;
  for (const Instance& i : instances) after.push_back(CpuSeconds(i.program->Pid()));
  // These are taken before stop, so the counts cover the same window as the CPU figures.
  const long got_frames = frames - frames_before, got_bytes = bytes - bytes_before;
  stop = true;
  for (std::thread& t : viewers) t.join();

  std::printf(
      "CPU of a live instance over %.0f s (demo input, 20 cycles per second, user +\n"
      "system time of all its threads, three instances side by side):\n",
      wall);
  for (std::size_t i = 0; i < instances.size(); ++i)
    std::printf("  %-28s %6.2f %% of one core\n", instances[i].name,
                (after[i] - before[i]) / wall * 100.0);
  // Per viewer: the totals are divided by the window length and by 5.
  std::printf("  the 5 viewers took %.1f frames per second each, %.1f kB/s each\n",
              got_frames / wall / 5.0, got_bytes / wall / 5.0 / 1024.0);
  for (Instance& i : instances) i.program->Stop();
  return 0;
}
