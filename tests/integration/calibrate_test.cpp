// Calibration on a rig of a private sound server: clicks played into `spk`,
// whose monitor a loopback carries into `room` L ms later, as a late speaker
// heard by a microphone (`room.monitor`) would.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "pulse_helpers.h"

namespace lumiglow {
namespace {

using namespace std::chrono_literals;

bool HavePulse() {
  // command -v exits non-zero when pulseaudio is not on the PATH, and RunCommand then gives no
  // value.
  return testing::RunCommand("command -v pulseaudio >/dev/null").has_value();
}

std::string ReadAll(const std::string& path) {
  // A missing file gives an empty string, so the later key search fails with the contents shown.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program's standard output, or nothing when it ended with another code than 0.
std::optional<std::string> Calibrate(const testing::PrivatePulseServer& server,
                                     const std::string& data, const std::string& extra = "") {
  // PULSE_SERVER keeps the program on the private server. Clicks go to spk and are recorded from
  // room.monitor, so they can only arrive through the loopback. Standard error is discarded.
  return testing::RunCommand("PULSE_SERVER='" + server.Address() +
                             "' '" LUMIGLOW_BINARY
                             "' --calibrate --output spk --microphone room.monitor --data-dir '" +
                             data + "' " + extra + " 2>/dev/null");
}

// Reads the number right after `label`: "speaker delay 152 ms" gives 152. A missing label gives
// -1, which fails the closeness checks.
double Figure(const std::string& output, const std::string& label) {
  const std::size_t at = output.find(label);
  return at == std::string::npos ? -1 : std::atof(output.c_str() + at + label.size());
}

// The parameter is the loopback latency in milliseconds.
class CalibrateRig : public ::testing::TestWithParam<int> {};

TEST_P(CalibrateRig, FindsTheSpeakerDelayAndKeepsTheOutputDelay) {
  if (!HavePulse()) {
    // On CI a missing pulseaudio is a failure; elsewhere the test is skipped.
    if (std::getenv("CI")) FAIL() << "pulseaudio is not installed";
    GTEST_SKIP() << "pulseaudio is not installed";
  }
  const int late_ms = GetParam();
  testing::PrivatePulseServer server(
      {"module-null-sink sink_name=spk", "module-null-sink sink_name=room",
       "module-loopback source=spk.monitor sink=room latency_msec=" + std::to_string(late_ms)});
  ASSERT_TRUE(server.Start());
  std::this_thread::sleep_for(1s);  // the loopback settles on its latency
  testing::TempFolder dir;
  const std::string data = dir.Folder() + "data";

  const std::optional<std::string> output = Calibrate(server, data);
  ASSERT_TRUE(output.has_value());
  const double speaker = Figure(*output, "speaker delay ");
  const double kept = Figure(*output, "output delay ");
  std::printf("loopback %d ms: speaker delay %.0f ms (error %.0f ms), output delay %.0f ms\n",
              late_ms, speaker, std::fabs(speaker - late_ms), kept);
  // The measured delay must be within 10 ms of the loopback latency.
  EXPECT_NEAR(speaker, late_ms, 10.0) << *output;
  // The output delay kept is at most the speaker delay and at least 100 ms below it.
  EXPECT_LE(kept, speaker);
  EXPECT_GE(kept, speaker - 100);
  const std::string settings = ReadAll(data + "/setting.dat");
  const std::size_t key = settings.find("OUT_DELAY_MS");
  ASSERT_NE(key, std::string::npos) << settings;
  const std::size_t equals = settings.find('=', key);
  ASSERT_NE(equals, std::string::npos) << settings;
  // setting.dat must hold the kept value after OUT_DELAY_MS=, compared as an integer after
  // truncating the printed figure.
  EXPECT_EQ(std::atoi(settings.c_str() + equals + 1), static_cast<int>(kept)) << settings;
}

INSTANTIATE_TEST_SUITE_P(Latencies, CalibrateRig, ::testing::Values(150, 600, 2000),
                         [](const auto& info) { return "Ms" + std::to_string(info.param); });

TEST(CalibrateRigSilent, AMicrophoneThatHearsNothingEndsWithOneAndSavesNothing) {
  if (!HavePulse()) {
    if (std::getenv("CI")) FAIL() << "pulseaudio is not installed";
    GTEST_SKIP() << "pulseaudio is not installed";
  }
  // There is no loopback, so room never hears spk.
  testing::PrivatePulseServer server(
      {"module-null-sink sink_name=spk", "module-null-sink sink_name=room"});
  ASSERT_TRUE(server.Start());
  testing::TempFolder dir;
  const std::string data = dir.Folder() + "data";
  // The run must end with a non-zero code and must not create setting.dat.
  EXPECT_FALSE(Calibrate(server, data).has_value());
  EXPECT_FALSE(std::filesystem::exists(data + "/setting.dat"));
}

}  // namespace
}  // namespace lumiglow
