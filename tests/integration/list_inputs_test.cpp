// `lumiglow --list-inputs` against a real server, and without one.
#include <gtest/gtest.h>

#include "missing_tool.h"
#include "pulse_helpers.h"

namespace lumiglow {
namespace {

// Needs a Pulse server. The null sink guarantees at least one known monitor, whose name the
// program's listing must show.
TEST(ListInputsTest, NullSinkMonitorIsListedAmongTheMonitors) {
  if (!testing::ServerAnswers())
    LUMIGLOW_SKIP_WITHOUT_TOOL() << "no Pulse server (scripts/test.sh starts one)";
  testing::NullSink sink(testing::UniqueName("lumiglow_list"));
  ASSERT_TRUE(sink.Loaded());
  std::string command = LUMIGLOW_BINARY;
  command += " --list-inputs";
  const auto output = testing::RunCommand(command);
  ASSERT_TRUE(output);
  const std::size_t inputs = output->find("Microphones and line inputs:\n");
  const std::size_t monitors = output->find("Monitors of outputs (what is playing):\n");
  // The inputs heading must open the output, at offset 0. The monitors heading may come anywhere
  // after it.
  ASSERT_EQ(inputs, 0u) << *output;
  ASSERT_NE(monitors, std::string::npos) << *output;
  // Entries are indented two spaces and followed by a space. Anchoring on the newline and that
  // space keeps a longer name sharing the prefix from matching.
  const std::size_t entry = output->find("\n  " + sink.Monitor() + " ");
  ASSERT_NE(entry, std::string::npos) << *output;
  // Being past the monitors heading places the entry in that section, not among the inputs.
  EXPECT_GT(entry, monitors);
  EXPECT_NE(output->find("Monitor of Null Output", entry), std::string::npos);
}

TEST(ListInputsTest, WithoutServerSaysSoAndFails) {
  testing::TempFolder dir;
  // The socket path names a file inside a fresh temporary folder that never exists, so no server
  // can answer.
  testing::Subprocess program({LUMIGLOW_BINARY, "--list-inputs"},
                              {{"PULSE_SERVER", "unix:" + dir.Folder() + "absent"}});
  const auto line = program.NextErrorLine(testing::Clock::now() + std::chrono::seconds(5));
  ASSERT_TRUE(line);
  // rfind from position 0 is a prefix test: the line must start with the message.
  EXPECT_EQ(line->rfind("lumiglow: no sound server is reachable", 0), 0u) << *line;
  EXPECT_EQ(program.Wait(std::chrono::seconds(5)), 1);
}

}  // namespace
}  // namespace lumiglow
