/*
 * Tests the GPIO output that drives chip lines from the channels. The settings keys are read into
 * a chip name, 18 line numbers and a polarity; the set lines are mapped to their channels, and
 * each frame's lit channels are packed into a bit mask, one bit per held line. GpioOutput talks to
 * a fake kernel side that logs each request, set and release: the lines are requested at the first
 * frame, set every frame, set to 0 and released on AllOff or new settings, and after a failure
 * asked for again once a second. The fixture's clock moves only through Pass.
 */
#include "outputs/gpio_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumiglow {
namespace {

// The given lines fill the first positions and every other position gets kGpioNoLine, so Lines({})
// holds no line.
std::array<int, 18> Lines(std::initializer_list<int> first) {
  std::array<int, 18> lines;
  lines.fill(kGpioNoLine);
  std::copy(first.begin(), first.end(), lines.begin());
  return lines;
}

TEST(GpioSettings, KeysAsReadBecomeChipLinesAndPolarity) {
  struct Case {
    std::string chip, lines, active_low;
    std::array<int, 18> want_lines;
    bool want_active_low, want_enabled;
  };
  // Lines split on commas or spaces and an empty field holds no line; the bad fields x, -7 and
  // 70000 and the repeated 4 hold none either, only "1" means active low, a nineteenth line is
  // dropped, and output is enabled only with a chip and at least one line.
  const Case cases[] = {
      {"", "", "", Lines({}), false, false},
      {"gpiochip0", "", "", Lines({}), false, false},
      {"gpiochip0", "17,27,22", "", Lines({17, 27, 22}), false, true},
      {"gpiochip0", "17 27  22", "1", Lines({17, 27, 22}), true, true},
      {"gpiochip0", "5, -1, 6", "0", Lines({5, -1, 6}), false, true},
      {"gpiochip0", ",,4", "", Lines({-1, -1, 4}), false, true},
      {"pinctrl-bcm2711", "4,x,-7,70000,4", "yes", Lines({4}), false, true},
      {"", "1,2", "1", Lines({1, 2}), true, false},
      {"/dev/gpiochip1",
       "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18",
       "",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
       false,
       true},
  };
  for (const Case& c : cases) {
    const GpioSettings read = ParseGpioSettings(c.chip, c.lines, c.active_low);
    EXPECT_EQ(read.chip, c.chip);
    EXPECT_EQ(read.lines, c.want_lines) << "'" << c.lines << "'";
    EXPECT_EQ(read.active_low, c.want_active_low) << "'" << c.active_low << "'";
    EXPECT_EQ(read.Enabled(), c.want_enabled) << "'" << c.chip << "' '" << c.lines << "'";
  }
}

TEST(GpioSettings, LinesTextReadsBackAsWritten) {
  // All 18 positions are written, unset ones as -1, and the text parses back to equal settings.
  const GpioSettings settings = ParseGpioSettings("gpiochip0", "17,-1,22");
  EXPECT_EQ(GpioLinesText(settings), "17,-1,22,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1");
  EXPECT_EQ(ParseGpioSettings("gpiochip0", GpioLinesText(settings)), settings);
}

TEST(GpioLineValues, EachHeldLineFollowsItsChannel) {
  const GpioLineMap map = MapGpioLines(ParseGpioSettings("c", "-1,9,-1,3,7"));
  EXPECT_EQ(map.offsets, (std::vector<uint32_t>{9, 3, 7}));
  EXPECT_EQ(map.channels, (std::vector<int>{2, 4, 5}));
  struct Case {
    std::vector<int> lit;
    uint64_t want;
  };
  // Bit k of the value belongs to map entry k: channel 2 gives 1, channel 4 gives 2, channel 5
  // gives 4; channels without a line and element 0 add nothing.
  const Case cases[] = {{{}, 0},        {{2}, 1},           {{4}, 2}, {{5}, 4},
                        {{2, 4, 5}, 7}, {{1, 3, 6, 18}, 0}, {{0}, 0}};
  for (const Case& c : cases) {
    std::array<int32_t, 19> states{};
    for (int channel : c.lit) states[channel] = 1;
    EXPECT_EQ(GpioLineValues(map, states), c.want);
  }
}

// The kernel's side as the output sees it: what was requested, set and given back.
class FakeGpioLines : public GpioLines {
 public:
  // Logs the chip, " low" when active low, and the number of lines; a refusal fills detail as an
  // error text would, and the lines count as held only on kOk.
  Result Request(const std::string& chip, const std::vector<uint32_t>& offsets, bool active_low,
                 std::string& detail) override {
    log.push_back("request " + chip + (active_low ? " low" : "") + " " +
                  std::to_string(offsets.size()));
    if (answer == Result::kRefused) detail = "Permission denied";
    held = answer == Result::kOk;
    return answer;
  }
  bool Set(uint64_t values) override {
    log.push_back("set " + std::to_string(values));
    // Set fails once gone is set, as when the chip disappears.
    return !gone;
  }
  void Release() override {
    log.push_back("release");
    held = false;
  }

  Result answer = Result::kOk;
  bool gone = false;
  bool held = false;
  std::vector<std::string> log;
};

class GpioOutputTest : public ::testing::Test {
 protected:
  GpioOutput Make(const std::string& lines, const std::string& active_low = "") {
    return GpioOutput(
        fake_, ParseGpioSettings("gpiochip0", lines, active_low),
        [this](const std::string& line) { said_.push_back(line); }, [this] { return now_; });
  }
  static ChannelFrame Lit(std::initializer_list<int> channels) {
    ChannelFrame frame;
    for (int c : channels) frame.ChannelStates[c] = 1;
    return frame;
  }
  void Pass(std::chrono::milliseconds time) { now_ += time; }

  FakeGpioLines fake_;
  std::vector<std::string> said_;
  // Starts an hour in and moves only through Pass.
  std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
};

TEST_F(GpioOutputTest, LinesAreSetEachCycleAndGoOffAndBackAtTheExit) {
  GpioOutput output = Make("4,5", "1");
  output.WriteFrame(Lit({1}), 15);
  output.WriteFrame(Lit({1}), 15);
  output.WriteFrame(Lit({1, 2}), 15);
  output.AllOff();
  output.WriteFrame(Lit({2}), 15);
  // The frame after AllOff writes nothing: AllOff sets the lines to 0 and releases them for good.
  EXPECT_EQ(fake_.log, (std::vector<std::string>{"request gpiochip0 low 2", "set 1", "set 1",
                                                 "set 3", "set 0", "release"}));
  EXPECT_EQ(said_, (std::vector<std::string>{"GPIO output on gpiochip0, lines 4 5 (active low)"}));
}

TEST_F(GpioOutputTest, AMissingOrBusyChipIsOneLineAndATryEachSecond) {
  struct Case {
    GpioLines::Result answer;
    std::string said;
  };
  const Case cases[] = {
      {GpioLines::Result::kMissing, "GPIO output: no GPIO chip gpiochip0; trying again"},
      {GpioLines::Result::kBusy,
       "GPIO output: another program holds lines of gpiochip0; trying again"},
      {GpioLines::Result::kRefused, "GPIO output: gpiochip0: Permission denied; trying again"},
  };
  for (const Case& c : cases) {
    // The fixture is shared across cases, so the fake and the lines said start afresh.
    fake_ = FakeGpioLines();
    said_.clear();
    fake_.answer = c.answer;
    GpioOutput output = Make("4");
    // 25 cycles of 50 ms span 1.2 s: requests at 0 and at 1 s, no set while nothing is held, and
    // the failure said once.
    for (int cycle = 0; cycle < 25; ++cycle) {
      output.WriteFrame(Lit({1}), 15);
      Pass(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(fake_.log.size(), 2u) << c.said;  // at the first cycle and a second later
    EXPECT_EQ(said_, (std::vector<std::string>{c.said}));
    fake_.answer = GpioLines::Result::kOk;
    // A further second lets the next frame ask again; the request that succeeds is followed by a
    // set in the same cycle.
    Pass(std::chrono::seconds(1));
    output.WriteFrame(Lit({1}), 15);
    EXPECT_TRUE(output.Held());
    EXPECT_EQ(fake_.log.back(), "set 1");
    EXPECT_EQ(said_.back(), "GPIO output on gpiochip0, lines 4");
  }
}

TEST_F(GpioOutputTest, LinesThatGoAwayAreReleasedAndAskedForAgain) {
  GpioOutput output = Make("4");
  output.WriteFrame(Lit({1}), 15);
  fake_.gone = true;
  // The failed set is followed by the output setting 0 and releasing, as the log shows.
  output.WriteFrame(Lit({}), 15);
  EXPECT_FALSE(output.Held());
  EXPECT_EQ(said_.back(), "GPIO output: gpiochip0 went away; trying again");
  fake_.gone = false;
  output.WriteFrame(Lit({}), 15);
  // The next request waits a full second from the failure.
  EXPECT_FALSE(output.Held());  // not within the second
  Pass(std::chrono::seconds(1));
  output.WriteFrame(Lit({1}), 15);
  EXPECT_TRUE(output.Held());
  EXPECT_EQ(fake_.log, (std::vector<std::string>{"request gpiochip0 1", "set 1", "set 0", "release",
                                                 "request gpiochip0 1", "set 1"}));
}

TEST_F(GpioOutputTest, NewSettingsLetTheOldLinesGoDark) {
  GpioOutput output = Make("4");
  output.WriteFrame(Lit({1}), 15);
  // The old lines are set to 0 and released before the new chip is requested.
  output.Retarget(ParseGpioSettings("gpiochip1", "6,7"));
  output.WriteFrame(Lit({2}), 15);
  // Empty settings release the lines and request nothing new.
  output.Retarget(GpioSettings());
  output.WriteFrame(Lit({2}), 15);
  EXPECT_EQ(fake_.log,
            (std::vector<std::string>{"request gpiochip0 1", "set 1", "set 0", "release",
                                      "request gpiochip1 2", "set 2", "set 0", "release"}));
  EXPECT_EQ(said_.back(), "GPIO output off");
}

TEST_F(GpioOutputTest, WithoutLinesTheChipIsNeverOpened) {
  // Without lines the output is not enabled, so nothing touches the fake and nothing is said.
  GpioOutput output = Make("");
  output.WriteFrame(Lit({1}), 15);
  output.AllOff();
  EXPECT_TRUE(fake_.log.empty());
  EXPECT_TRUE(said_.empty());
}

}  // namespace
}  // namespace lumiglow
