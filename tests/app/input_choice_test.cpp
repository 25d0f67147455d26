/*
 * Checks how `--input` texts become an input choice, how the command line handles `--input`,
 * `--offline` and `--list-inputs`, and how PulseAudio sources are listed. A table of texts runs
 * through ParseInputChoice. Each valid result must give the expected kind and name, must be live
 * unless it is a file or the demo, and must parse back to the same kind after InputChoiceText
 * writes it out. FormatInputList must put microphones and monitors under their own headings with
 * names in one column.
 */
#include "app/core/input_choice.h"

#include <gtest/gtest.h>

#include "app/core/command_line.h"
#include "app/core/list_inputs.h"

namespace lumiglow {
namespace {

using Kind = InputChoice::Kind;

// One row of the table: the text, whether it should parse, and the kind and name expected; kind
// and name are read only when valid is true.
struct ChoiceCase {
  std::string text;
  bool valid;
  Kind kind;
  std::string name;
};

// gtest calls PrintTo to show a failing parameter, so a failure shows the quoted input text, such
// as "pulse:".
void PrintTo(const ChoiceCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class InputChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(InputChoiceTest, ParsesEachForm) {
  const ChoiceCase& c = GetParam();
  std::string error;
  const auto choice = ParseInputChoice(c.text, error);
  // ASSERT ends the case here, so choice is never dereferenced when it is empty.
  ASSERT_EQ(choice.has_value(), c.valid) << c.text;
  if (!c.valid) {
    EXPECT_FALSE(error.empty());
    return;
  }
  EXPECT_EQ(choice->kind, c.kind);
  EXPECT_EQ(choice->name, c.name);
  // kDemo and kFile are the only kinds that are not live; default, monitor and pulse sources all
  // are.
  EXPECT_EQ(choice->IsLive(), c.kind != Kind::kDemo && c.kind != Kind::kFile);
  // Written back (the source box keeps what the run hears), it reads the same.
  const auto again = ParseInputChoice(InputChoiceText(*choice), error);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->kind, c.kind);
}

// Only the exact lowercase words are keywords: "Default", "./default" and "./demo" fall through to
// files, and "pulse:" with no source name is refused. The kind in the "pulse:" row is never read.
INSTANTIATE_TEST_SUITE_P(Forms, InputChoiceTest,
                         ::testing::Values(ChoiceCase{"default", true, Kind::kDefaultSource, ""},
                                           ChoiceCase{"monitor", true, Kind::kMonitor, ""},
                                           ChoiceCase{"pulse:alsa_input.usb-mic", true,
                                                      Kind::kPulseSource, "alsa_input.usb-mic"},
                                           ChoiceCase{"pulse:out.monitor", true, Kind::kPulseSource,
                                                      "out.monitor"},
                                           ChoiceCase{"pulse:", false, Kind::kFile, ""},
                                           ChoiceCase{"demo", true, Kind::kDemo, ""},
                                           ChoiceCase{"song.flac", true, Kind::kFile, "song.flac"},
                                           ChoiceCase{"./default", true, Kind::kFile, "./default"},
                                           ChoiceCase{"Default", true, Kind::kFile, "Default"},
                                           ChoiceCase{"./demo", true, Kind::kFile, "./demo"}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(CommandLineInputTest, LeavesTheChoiceToTheProgramAndChecksTheInput) {
  // Without --input the program chooses when it starts (OpenInput).
  EXPECT_EQ(ParseCommandLine({"--headless"}).options.input, "");
  EXPECT_TRUE(ParseCommandLine({"--list-inputs"}).options.list_inputs);
  EXPECT_EQ(ParseCommandLine({"--headless", "--input", "pulse:"}).error,
            "--input pulse: needs a source name (see --list-inputs)");
  // Each live form is refused with one message when rendering offline; only a file or demo passes.
  for (const char* live : {"default", "monitor", "pulse:x"})
    EXPECT_EQ(ParseCommandLine({"--headless", "--offline", "--input", live}).error,
              "--offline needs a sound file or demo as --input");
  EXPECT_EQ(ParseCommandLine({"--headless", "--offline", "--input", "demo"}).error, "");
  // An offline run without an input renders the demo rather than the live default.
  const ParseResult offline = ParseCommandLine({"--headless", "--offline"});
  EXPECT_EQ(offline.error, "");
  // With `--offline` and no `--input`, the parser fills in "demo" itself, while a plain run leaves
  // the choice empty.
  EXPECT_EQ(offline.options.input, "demo");
}

TEST(InputListTest, MicrophonesFirstThenMonitorsInOneColumn) {
  const std::vector<PulseSourceInfo> sources = {
      {"out.monitor", "Monitor of Null Output", true},
      {"mic", "Built-in Microphone", false},
      {"alsa_input.line", "Line In", false},
  };
  // Sources keep their given order within each group. One column serves both groups: the longest
  // name, "alsa_input.line" with 15 characters, plus two spaces puts every description at column
  // 19, so "mic" gets 14 spaces of padding.
  EXPECT_EQ(FormatInputList(sources),
            "Microphones and line inputs:\n"
            "  mic              Built-in Microphone\n"
            "  alsa_input.line  Line In\n"
            "Monitors of outputs (what is playing):\n"
            "  out.monitor      Monitor of Null Output\n");
  // An empty list still prints both headings, each followed by "(none)".
  EXPECT_EQ(FormatInputList({}),
            "Microphones and line inputs:\n  (none)\n"
            "Monitors of outputs (what is playing):\n  (none)\n");
}

}  // namespace
}  // namespace lumiglow
