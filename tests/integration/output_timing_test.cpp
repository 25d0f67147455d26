// The output delay as a user meets it: the program runs without a window on the
// built-in clip with a serial port on a pseudo-terminal and its trace in a pipe
// this test reads as rows come. Each frame must reach the port the delay after
// the row of its cycle, and the frames must be the cycles' own, in order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "pseudo_terminal.h"
#include "pulse_helpers.h"

namespace lumiglow {
namespace {

using namespace std::chrono_literals;
using testing::Clock;

struct Seen {
  Clock::time_point at;
  std::vector<int> lit;  // channels 1..18, 0 or 1
};

// The trace rows as they arrive: cycle,t_ms,input_level,total,ch1..ch18,...
std::vector<Seen> ReadTraceRows(const std::string& fifo) {
  std::vector<Seen> rows;
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return rows;
  std::string pending;
  bool header = true;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    const auto at = Clock::now();
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (header) {
        header = false;
        continue;
      }
      std::istringstream fields(line);
      std::string field;
      Seen row{at, {}};
      for (int i = 0; i < 22 && std::getline(fields, field, ','); ++i)
        if (i >= 4) row.lit.push_back(std::stod(field) != 0 ? 1 : 0);
      rows.push_back(std::move(row));
    }
  }
  ::close(fd);
  return rows;
}

// Whole frames (0xFF, 18 channel bytes, brightness, step) as they arrive.
std::vector<Seen> ReadFrames(testing::PseudoTerminal& pty, const std::atomic<bool>& running) {
  std::vector<Seen> frames;
  std::vector<uint8_t> pending;
  int quiet = 0;
  while (running || quiet < 10) {
    const std::vector<uint8_t> bytes = pty.Read(21, 50);
    const auto at = Clock::now();
    if (bytes.empty()) {
      ++quiet;
      continue;
    }
    quiet = 0;
    pending.insert(pending.end(), bytes.begin(), bytes.end());
    while (pending.size() >= 21) {
      if (pending[0] != 0xFF) {
        pending.erase(pending.begin());
        continue;
      }
      Seen frame{at, {}};
      for (int c = 1; c <= 18; ++c) frame.lit.push_back(pending[c] ? 1 : 0);
      frames.push_back(std::move(frame));
      pending.erase(pending.begin(), pending.begin() + 21);
    }
  }
  return frames;
}

struct TimingCase {
  const char* setting;  // the delay's line in setting.dat
  int delay_ms;
};

class OutputTimingTest : public ::testing::TestWithParam<TimingCase> {};

TEST_P(OutputTimingTest, FramesLeaveTheDelayAfterTheirCycleInTheirOrder) {
  testing::PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  testing::TempFolder dir;
  const std::string data = dir.Folder() + "data";
  std::filesystem::create_directories(data);
  std::filesystem::copy_file(LUMIGLOW_SOURCE_DIR "/assets/effect.sdu", data + "/effect.sdu");
  std::ofstream(data + "/setting.dat", std::ios::binary) << "RS232 = " << pty.Path() << "\r\n"
                                                         << GetParam().setting << "\r\n";
  const std::string fifo = dir.Folder() + "trace.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  std::vector<Seen> rows;
  std::thread trace_reader([&] { rows = ReadTraceRows(fifo); });
  std::atomic<bool> running{true};
  std::vector<Seen> frames;
  std::thread port_reader([&] { frames = ReadFrames(pty, running); });
  testing::Subprocess program({LUMIGLOW_BINARY, "--headless", "--input", "demo", "--mode", "4",
                               "--cycles", "80", "--trace", fifo, "--data-dir", data},
                              {{"LC_ALL", "C.UTF-8"}});
  ASSERT_TRUE(program.Started());
  const std::optional<int> code = program.Wait(30000ms);
  running = false;
  trace_reader.join();
  port_reader.join();
  ASSERT_EQ(code, 0);

  // The frames still waiting at exit are dropped (the all-off comes last);
  // every other cycle's frame arrives, in order, as the cycle made it.
  ASSERT_EQ(rows.size(), 80u);
  const std::size_t waiting = static_cast<std::size_t>(GetParam().delay_ms / 40 + 2);
  ASSERT_GE(frames.size() + waiting, rows.size());
  ASSERT_LE(frames.size(), rows.size());
  std::vector<double> lag_ms;
  int changes = 0;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    EXPECT_EQ(frames[k].lit, rows[k].lit) << "frame " << k;
    if (k > 0 && rows[k].lit != rows[k - 1].lit) ++changes;
    lag_ms.push_back(std::chrono::duration<double, std::milli>(frames[k].at - rows[k].at).count());
  }
  EXPECT_GT(changes, 5) << "the clip should move the lamps";
  std::sort(lag_ms.begin(), lag_ms.end());
  const double median = lag_ms[lag_ms.size() / 2];
  const double p90 = lag_ms[lag_ms.size() * 9 / 10];
  std::printf(
      "OUT delay %d ms: frames arrive %.1f ms after their cycle (median), %.1f (90%%), "
      "%.1f..%.1f\n",
      GetParam().delay_ms, median, p90, lag_ms.front(), lag_ms.back());
  EXPECT_NEAR(median, GetParam().delay_ms, 5.0);
}

INSTANTIATE_TEST_SUITE_P(Delays, OutputTimingTest,
                         ::testing::Values(TimingCase{"OUT_DELAY_MS = 0", 0},
                                           TimingCase{"OUT_DELAY_MS = 130", 130}),
                         [](const auto& info) {
                           return "Ms" + std::to_string(info.param.delay_ms);
                         });

}  // namespace
}  // namespace lumiglow
