// What a headless run listens to: --input for that run only; else the INPUT
// key that the window's source box saved; else what is playing when the server
// has an output. The key is never rewritten by a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "missing_tool.h"
#include "pulse_helpers.h"
#include "temp_folder.h"

namespace lumiglow {
namespace {

using testing::ReadText;

using namespace std::chrono_literals;
using testing::Clock;

struct KeyCase {
  const char* label;
  const char* saved;  // the settings file's INPUT line, "" for none
  std::vector<std::string> input;
  const char* heard;
};

TEST(HeadlessInputKeyTest, CommandLineThenTheKeyThenWhatIsPlaying) {
  if (!testing::RunCommand("command -v pulseaudio >/dev/null"))
    LUMIGLOW_SKIP_WITHOUT_TOOL() << "pulseaudio is not installed";
  // A server of the test's own, whose default output is "out".
  testing::PrivatePulseServer real(
      {"module-null-sink sink_name=out", "module-null-sink sink_name=quiet"});
  // A server started at the same moment as another test's may not come up; a
  // second try is the same server.
  if (!real.Start()) {
    real.Stop();
    ASSERT_TRUE(real.Start());
  }
  ASSERT_TRUE(real.Pactl("set-default-sink out"));
  const KeyCase cases[] = {
      {"first start: what is playing", "", {}, "out.monitor"},
      {"the saved choice", "INPUT = pulse:quiet.monitor\r\n", {}, "quiet.monitor"},
      {"--input holds over the key",
       "INPUT = pulse:quiet.monitor\r\n",
       {"--input", "pulse:out.monitor"},
       "out.monitor"},
      {"a key that names no source is ignored", "INPUT = song.flac\r\n", {}, "out.monitor"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.label);
    testing::TempFolder data;
    std::filesystem::copy_file(LUMIGLOW_SOURCE_DIR "/assets/effect.sdu",
                               data.Folder() + "effect.sdu");
    const std::string settings = data.Folder() + "setting.dat";
    if (c.saved[0]) std::ofstream(settings, std::ios::binary) << c.saved;
    std::vector<std::string> argv = {LUMIGLOW_BINARY, "--headless", "--cycles", "20",
                                     "--data-dir",    data.Path()};
    argv.insert(argv.end(), c.input.begin(), c.input.end());
    testing::Subprocess program(argv, {{"PULSE_SERVER", real.Address()}});
    const std::string wanted = std::string("listening to sound source '") + c.heard + "'";
    bool heard = false;
    const auto deadline = Clock::now() + 5s;
    while (!heard) {
      const auto line = program.NextErrorLine(deadline);
      if (!line) break;
      heard = line->find(wanted) != std::string::npos;
    }
    EXPECT_TRUE(heard) << wanted;
    EXPECT_EQ(program.Wait(5s), 0);
    const std::string after = ReadText(settings);
    if (c.saved[0]) {
      EXPECT_NE(after.find(c.saved), std::string::npos) << after;
    } else {
      EXPECT_EQ(after.find("INPUT"), std::string::npos) << after;
    }
  }
}

}  // namespace
}  // namespace lumiglow
