/*
 * Tests ParseCommandLine on good and bad argument lists, then holds the help text, the manual page
 * and the option table to one another. Each parse test builds a vector of arguments and reads the
 * ParseResult: an empty `error` means it was accepted, and `options` holds the values. OptionNames
 * is the single list that the help, manual-page and coverage tests all check against, so adding an
 * option means updating the help, the manual page and `good_values` together. UsageText is also
 * checked to be unchanged by parsing.
 */
#include "app/core/command_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>

namespace lumiglow {
namespace {

// A single command line that carries every value option, checking that each value lands in its own
// field.
TEST(CommandLineTest, ReadsEveryOption) {
  // "--agc" is followed by "-3", which starts with a dash but is still taken as its value.
  const ParseResult r = ParseCommandLine(
      {"--headless", "--input",    "song.flac",    "--offline",
       "--cycles",   "40",         "--trace",      "t.csv",
       "--mode",     "2",          "--level",      "99",
       "--agc",      "-3",         "--thresholds", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18",
       "--invert",   "--keyboard", "--effect",     "3",
       "--data-dir", "gig"});
  ASSERT_EQ(r.error, "");
  const ProgramOptions& o = r.options;
  EXPECT_TRUE(o.headless && o.offline && o.invert && o.keyboard);
  EXPECT_EQ(o.input, "song.flac");
  EXPECT_EQ(*o.cycles, 40);
  EXPECT_EQ(o.trace_path, "t.csv");
  EXPECT_EQ(*o.mode, 2);
  EXPECT_EQ(*o.level, 99);  // the bar clamps it, not the parser
  EXPECT_EQ(*o.agc, -3);
  EXPECT_EQ((*o.thresholds)[17], 18);
  EXPECT_EQ(*o.effect, 3);
  EXPECT_EQ(o.data_dir, "gig");
}

// Both spellings of a value, and the words that end the program at once.
TEST(CommandLineTest, GoodCommandLines) {
  struct Case {
    std::vector<std::string> args;
    // A plain function pointer; only captureless lambdas convert to it, so each check may look
    // only at the options it is given.
    bool (*check)(const ProgramOptions&);
  };
  const Case cases[] = {
      {{"--input=demo", "--headless"}, [](const ProgramOptions& o) { return o.input == "demo"; }},
      {{"--input", "demo"}, [](const ProgramOptions& o) { return o.input == "demo"; }},
      {{"--cycles=7"}, [](const ProgramOptions& o) { return o.cycles == 7; }},
      {{"--data-dir=."}, [](const ProgramOptions& o) { return o.data_dir == "."; }},
      {{"--thresholds=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18"},
       [](const ProgramOptions& o) { return o.thresholds && (*o.thresholds)[0] == 1; }},
      {{"--version"}, [](const ProgramOptions& o) { return o.version; }},
      {{"--help"}, [](const ProgramOptions& o) { return o.help; }},
      {{"-h"}, [](const ProgramOptions& o) { return o.help; }},
      {{"--list-inputs"}, [](const ProgramOptions& o) { return o.list_inputs; }},
      {{"--user-data-dir", "--show"},
       [](const ProgramOptions& o) { return o.user_data_dir && o.show && o.data_dir.empty(); }},
      // Without --input the program chooses; an offline render takes the demo.
      {{"--headless"}, [](const ProgramOptions& o) { return o.input.empty(); }},
      {{"--headless", "--offline"}, [](const ProgramOptions& o) { return o.input == "demo"; }},
      // A value that looks like an option is still the value.
      {{"--agc", "-3"}, [](const ProgramOptions& o) { return o.agc == -3; }},
      {{"--ddp=[fe80::1]:4049"}, [](const ProgramOptions& o) { return o.ddp == "[fe80::1]:4049"; }},
  };
  for (const Case& c : cases) {
    const ParseResult r = ParseCommandLine(c.args);
    // The first argument is streamed on failure so the failing case can be told apart.
    EXPECT_EQ(r.error, "") << c.args[0];
    EXPECT_TRUE(c.check(r.options)) << c.args[0];
  }
}

// The messages are compared whole, so rewording any message in the parser means updating it here.
TEST(CommandLineTest, BadCommandLinesNameTheirFault) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // For "--thresholds", three numbers report their count ("got 3"), while a nineteenth number
  // reports "got more".
  const Case cases[] = {
      {{"--mode", "two"}, "--mode value 'two' is not a number"},
      {{"--level", "3.5"}, "--level value '3.5' is not a number"},
      {{"--level=loud"}, "--level value 'loud' is not a number"},
      {{"--cycles", "-1"}, "--cycles value '-1' is negative"},
      {{"--agc"}, "--agc needs a number"},
      {{"--thresholds", "1,2,x"}, "--thresholds value 'x' is not a number"},
      {{"--thresholds", "1,2,3"}, "--thresholds takes 18 numbers, got 3"},
      {{"--thresholds", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19"},
       "--thresholds takes 18 numbers, got more"},
      {{"--thresholds"}, "--thresholds needs 18 numbers separated by commas"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--frobnicate=3"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--input"}, "--input needs a value"},
      {{"--input="}, "--input needs a value"},
      {{"--trace"}, "--trace needs a value"},
      {{"--data-dir"}, "--data-dir needs a value"},
      {{"--offline=yes"}, "--offline takes no value"},
      {{"--headless", "song.wav"}, "unexpected argument 'song.wav'"},
      {{"--input", "pulse:"}, "--input pulse: needs a source name (see --list-inputs)"},
      {{"--offline", "--input", "monitor"}, "--offline needs a sound file or demo as --input"},
      {{"--ddp", "wled:0"}, "--ddp value 'wled:0' is no HOST[:PORT]"},
      {{"--ddp"}, "--ddp needs a value"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseCommandLine(c.args).error, c.error) << c.args[0];
  }
  // UsageError adds the hint "; try 'lumiglow --help'" after the message.
  EXPECT_EQ(UsageError("unknown option '--x'"), "unknown option '--x'; try 'lumiglow --help'");
}

TEST(CommandLineTest, HelpDescribesEveryOptionHotkeyAndExitCode) {
  const std::string help = UsageText();
  // Each option has a line of its own that starts with it ("-h, --help" too).
  for (const std::string& name : OptionNames()) {
    // Three shapes count as a line of its own: the name followed by a space (an option with a
    // value), the name ending the line (a flag), or the name after ", " as in "-h, --help".
    const bool own_line = help.find("\n  --" + name + ' ') != std::string::npos ||
                          help.find("\n  --" + name + '\n') != std::string::npos ||
                          help.find(", --" + name + ' ') != std::string::npos;
    EXPECT_TRUE(own_line) << name;
  }
  for (const char* word : {"Shift+Alt+F6", "Shift+Alt+F7", "Shift+Alt+F8", "XDG_DATA_HOME",
                           "setting.dat", "Exit codes", "LC_ALL"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
}

// The manual page's option list (its .TP entries) and its SYNOPSIS name the
// same options as the program's own table.
TEST(CommandLineTest, ManualPageListsTheSameOptions) {
  // LUMIGLOW_SOURCE_DIR is joined to the path as a string literal, so the page is read from the
  // source tree and not from an installed copy.
  std::ifstream page(LUMIGLOW_SOURCE_DIR "/packaging/lumiglow.1");
  ASSERT_TRUE(page) << "packaging/lumiglow.1";
  std::set<std::string> listed, synopsis;
  // Only the one line right after a ".TP" counts as an entry; the flag is cleared again at the end
  // of every line.
  bool entry = false;
  std::string section;
  for (std::string line; std::getline(page, line);) {
    if (line.starts_with(".SH ")) section = line.substr(4);
    if (line == ".TP") {
      entry = true;
      continue;
    }
    // Outside an entry, names are gathered only while the last ".SH" heading was SYNOPSIS.
    if (entry || section == "SYNOPSIS") {
      std::set<std::string>& into = entry ? listed : synopsis;
      // ".BI \-\-level " 0..60" "\fR, \fP\-\-agc" " 1..60"" names two.
      for (std::size_t at = line.find("\\-\\-"); at != std::string::npos;
           at = line.find("\\-\\-", at + 4)) {
        std::string name;
        // Reads a name in roff escapes: each "\-" becomes '-' and skips its backslash, letters and
        // digits are kept, and anything else ends the name. For example, "\-\-data\-dir " yields
        // "data-dir".
        for (std::size_t i = at + 4; i < line.size(); ++i) {
          if (line.compare(i, 2, "\\-") == 0) {
            name += '-';
            ++i;
          } else if (std::isalnum(static_cast<unsigned char>(line[i]))) {
            name += line[i];
          } else {
            break;
          }
        }
        into.insert(name);
      }
    }
    entry = false;
  }
  const std::vector<std::string> names = OptionNames();
  // Set equality fails both for an option the page lacks and for a name the program does not have.
  EXPECT_EQ(listed, std::set<std::string>(names.begin(), names.end()));
  // -h is the synopsis's way of naming --help.
  synopsis.insert("help");
  EXPECT_EQ(synopsis, std::set<std::string>(names.begin(), names.end()));
}

// Every option of the table is read: each one given alone is taken, with a
// good value where it wants one, and changes what the parse gives.
TEST(CommandLineTest, EveryOptionOfTheTableIsRead) {
  // A value each option accepts; options missing from this map are given bare, as flags.
  const std::map<std::string, std::string> good_values = {
      {"input", "demo"},     {"cycles", "3"},
      {"trace", "t.csv"},    {"mode", "1"},
      {"level", "5"},        {"agc", "5"},
      {"effect", "2"},       {"data-dir", "d"},
      {"plot", "p.png"},     {"web", "8080"},
      {"ddp", "wled.local"}, {"output", "spk"},
      {"microphone", "mic"}, {"thresholds", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18"}};
  // Kept to prove that the parses below leave the help text as it was.
  const std::string untouched = UsageText();
  for (const std::string& name : OptionNames()) {
    std::vector<std::string> args = {"--" + name};
    if (const auto value = good_values.find(name); value != good_values.end())
      args.push_back(value->second);
    // "--plot" is parsed together with "--offline" and compared with a parse of "--offline" alone,
    // so any difference comes from "--plot" by itself.
    if (name == "plot") args.insert(args.begin(), "--offline");
    const ParseResult r = ParseCommandLine(args);
    EXPECT_EQ(r.error, "") << name;
    const ParseResult none = ParseCommandLine(name == "plot" ? std::vector<std::string>{"--offline"}
                                                             : std::vector<std::string>{});
    // Needs ProgramOptions to be comparable; an option that parses without error but changes no
    // field fails here.
    EXPECT_NE(r.options, none.options) << name;
  }
  EXPECT_EQ(UsageText(), untouched);
}

TEST(CommandLineTest, VersionIsTheProjects) {
  // LUMIGLOW_VERSION is pasted in as a string literal, so the text is the program name, a space,
  // the build's version and a newline.
  EXPECT_EQ(VersionText(), "lumiglow " LUMIGLOW_VERSION "\n");
}

}  // namespace
}  // namespace lumiglow
