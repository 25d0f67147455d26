// DDP to a listener on loopback: the program's own run (frames 20 a second
// whose lit runs are the trace's channels of the same cycle, black at the
// exit), a name that does not resolve beside a strip that works, and a
// listener that goes away and comes back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "integration/ddp_listener.h"
#include "integration/demo_run.h"
#include "integration/trace_channels.h"
#include "outputs/ddp_frame.h"
#include "outputs/ddp_link.h"
#include "platform/udp_ddp_transport.h"
#include "temp_folder.h"

namespace lumiglow {
namespace {

using testing::DdpFrame;
using testing::DdpListener;
using testing::TraceChannels;
using namespace std::chrono_literals;

constexpr int kCycles = 60;

std::string RunProgram(const std::string& folder, const std::vector<std::string>& args) {
  return testing::RunDemo(folder, kCycles, args);
}

int32_t ChannelColour(int c) {
  return (c * 14) | ((255 - c * 9) << 8) | ((c * 5) << 16);
}

// Which channels a frame lights, after checking each run is one colour, black
// or the channel's colour at the same brightness as the others.
std::optional<std::array<int, 19>> LitChannels(const DdpFrame& frame, int pixels) {
  if (frame.pixels.size() != static_cast<std::size_t>(pixels) * 3) return std::nullopt;
  std::array<int, 19> lit{};
  std::optional<int> brightness;
  for (int p = 0; p < pixels; ++p) {
    const int c = DdpPixelChannel(p, pixels);
    const std::array<uint8_t, 3> rgb = {frame.pixels[3 * p], frame.pixels[3 * p + 1],
                                        frame.pixels[3 * p + 2]};
    if (rgb == std::array<uint8_t, 3>{}) {
      if (lit[c]) return std::nullopt;  // a run half lit
      continue;
    }
    if (!lit[c] && p > 0 && DdpPixelChannel(p - 1, pixels) == c) return std::nullopt;
    lit[c] = 1;
    if (!brightness) {
      for (int b = 1; b <= 15 && !brightness; ++b)
        if (DdpPixelColour(ChannelColour(c), b) == rgb) brightness = b;
      if (!brightness) return std::nullopt;
    }
    if (DdpPixelColour(ChannelColour(c), *brightness) != rgb) return std::nullopt;
  }
  return lit;
}

class DdpOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(listener_.Ok());
    std::ofstream colours(folder_ + "/LedColor.dat");
    colours << "0 = 0\r\n";
    for (int c = 1; c <= 18; ++c) colours << c << " = " << ChannelColour(c) << "\r\n";
  }

  testing::TempFolder temp_;
  std::string folder_ = temp_.Path().string();
  DdpListener listener_;
};

// 100 pixels: 18 runs of 5 or 6.
TEST_F(DdpOutputTest, EachCycleIsAFrameOfTheTracesChannelsAndTheExitIsBlack) {
  std::ofstream(folder_ + "/setting.dat") << "DDP_PIXELS = 100\r\n";
  std::vector<DdpFrame> frames;
  std::thread receiving([&] { frames = listener_.Receive(kCycles + 1, 15s); });
  const std::string said =
      RunProgram(folder_, {"--ddp", "127.0.0.1:" + std::to_string(listener_.Port())});
  receiving.join();
  EXPECT_NE(
      said.find("DDP output to 127.0.0.1:" + std::to_string(listener_.Port()) + ", 100 pixels\n"),
      std::string::npos)
      << said;
  const auto trace = TraceChannels(folder_ + "/trace.csv");
  ASSERT_EQ(trace.size(), static_cast<std::size_t>(kCycles));
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(kCycles + 1));

  int lit_frames = 0;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    EXPECT_TRUE(frames[k].headers_valid) << k;
    const auto lit = LitChannels(frames[k], 100);
    ASSERT_TRUE(lit.has_value()) << "frame " << k;
    std::array<int, 19> want{};
    if (k < trace.size()) want = trace[k];
    for (int c = 1; c <= 18; ++c)
      EXPECT_EQ((*lit)[c], want[c] != 0) << "cycle " << k << " ch " << c;
    lit_frames += *lit != std::array<int, 19>{};
  }
  EXPECT_GT(lit_frames, kCycles / 4);  // the demo lights the strip, not only black frames

  // Twenty frames a second, paced by the sound (the last is the exit's).
  const auto span = frames[kCycles - 1].pushed - frames[0].pushed;
  const double per_second = (kCycles - 1) / std::chrono::duration<double>(span).count();
  std::printf("DDP frames a second: %.2f\n", per_second);
  EXPECT_NEAR(per_second, 20.0, 3.0);
}

TEST_F(DdpOutputTest, ANameThatDoesNotResolveIsOneLineAndTheOtherStripGoesOn) {
  std::ofstream(folder_ + "/setting.dat")
      << "DDP = nowhere.invalid\r\nDDP2 = 127.0.0.1:" << listener_.Port()
      << "\r\nDDP2_PIXELS = 18\r\n";
  std::vector<DdpFrame> frames;
  std::thread receiving([&] { frames = listener_.Receive(kCycles + 1, 15s); });
  const std::string said = RunProgram(folder_, {});
  receiving.join();
  const std::string line = "lumiglow: DDP output: nowhere.invalid cannot be found; trying again\n";
  const auto first = said.find(line);
  EXPECT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find(line, first + 1), std::string::npos) << said;
  EXPECT_EQ(frames.size(), static_cast<std::size_t>(kCycles + 1));
}

// The transport and link of the program, without it: a strip switched off and on again.
TEST(DdpReconnect, AListenerThatGoesAwayAndComesBackIsFedAgain) {
  uint16_t port = 0;
  auto listener = std::make_unique<DdpListener>();
  ASSERT_TRUE(listener->Ok());
  port = listener->Port();
  UdpDdpTransport transport;
  DisplayColours colours;
  std::vector<std::string> lines;
  DdpLink link(transport, DdpTarget{"127.0.0.1", port, 30}, colours,
               [&](const std::string& line) { lines.push_back(line); });
  ChannelFrame frame;
  frame.ChannelStates[1] = 1;
  const auto cycles = [&](int count) {
    for (int i = 0; i < count; ++i) {
      link.WriteFrame(frame, 15);
      std::this_thread::sleep_for(50ms);
    }
  };
  cycles(5);
  EXPECT_EQ(listener->Receive(5, 1s).size(), 5u);
  listener.reset();
  cycles(20);
  listener = std::make_unique<DdpListener>("127.0.0.1", port);
  ASSERT_TRUE(listener->Ok());
  cycles(30);
  const auto back = listener->Receive(20, 1s);
  EXPECT_GE(back.size(), 20u);
  const std::string where = "127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"DDP output to " + where + ", 30 pixels",
                                      "DDP output: " + where + " does not answer; trying again",
                                      "DDP output to " + where + ", 30 pixels"}));
}

}  // namespace
}  // namespace lumiglow
