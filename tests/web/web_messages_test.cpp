// What travels over the socket: the commands taken and refused, the frame,
// the texts, and the token file.
#include "web/web_messages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "controls/controls.h"
#include "settings/pref_file.h"
#include "temp_folder.h"
#include "web/web_texts.h"
#include "web/web_token.h"

namespace lumiglow {
namespace {

namespace fs = std::filesystem;

// Each case pairs a control with a value and asks WebCommandFits whether the window could have
// produced it. List boxes accept only indexes of entries they hold, and bars and boxes accept only
// values within their range. For example, the DMX start box takes 1 through 495 and refuses both 0
// and 496.
TEST(WebMessagesTest, OnlyChoicesTheWindowCouldMakeAreCarriedOut) {
  Controls controls;  // the mode box lists its six modes from the start
  ASSERT_EQ(controls.ItemCount(ctl::kModeBox), 6);
  // The effect box gets two entries, so index 1 is its last valid choice and 2 is refused.
  controls.AddItem(ctl::kEffectBox, "one");
  controls.AddItem(ctl::kEffectBox, "two");
  // With one entry in the port box, only index 0 fits; the source box gets none, so even 0 is
  // refused there.
  controls.AddItem(ctl::kComPortBox, "no port");
  // No presets in the folder: the preset box has no entry to choose.
  struct Case {
    int number, value;
    // Whether WebCommandFits should accept the value.
    bool fits;
  };
  const Case cases[] = {
      {ctl::kModeBox, 0, true},          {ctl::kModeBox, 5, true},
      {ctl::kModeBox, 6, false},         {ctl::kModeBox, 9, false},
      {ctl::kModeBox, -1, false},        {ctl::kEffectBox, 1, true},
      {ctl::kEffectBox, 2, false},       {ctl::kEffectBox, 999, false},
      {ctl::kPresetBox, 0, false},       {ctl::kPresetBox, -1, false},
      {ctl::kPresetBox, 99, false},      {ctl::kComPortBox, 0, true},
      {ctl::kComPortBox, 1, false},      {ctl::kSourceBox, 0, false},
      {ctl::kLevelBar, 0, true},         {ctl::kLevelBar, 60, true},
      {ctl::kLevelBar, 61, false},       {ctl::kLevelBar, -5, false},
      {ctl::kInvertButton, 1, true},     {ctl::kInvertButton, 2, false},
      {ctl::kLptButton, -1, false},      {ctl::kCentreButton, 1, true},
      {ctl::kCentreButton, 0, false},    {ctl::kDmxUniverseBox, -1, true},
      {ctl::kDmxUniverseBox, -2, false}, {ctl::kDmxStartBox, 1, true},
      {ctl::kDmxStartBox, 495, true},    {ctl::kDmxStartBox, 496, false},
      {ctl::kDmxStartBox, 0, false},
  };
  // Number commands carry no text, so only the value is judged against the control.
  for (const Case& c : cases)
    EXPECT_EQ(WebCommandFits(controls, WebCommand{c.number, c.value, std::nullopt}), c.fits)
        << "set " << c.number << " " << c.value;
}

// `text` refused (number 0) or taken for control `number`; the command when taken.
std::optional<WebCommand> ExpectParsed(std::string_view text, int number) {
  // When a case expects refusal, the helper returns nothing so the caller skips its value checks.
  const auto command = ParseWebCommand(text);
  if (number == 0) {
    EXPECT_FALSE(command) << '"' << text << '"';
    return std::nullopt;
  }
  // It returns the command even when the number differs, so the caller can still compare the value
  // or text.
  EXPECT_TRUE(command) << text;
  if (command) {
    EXPECT_EQ(command->number, number) << text;
  }
  return command;
}

// The parser is strict about form. The command must be lowercase "set", with single spaces and
// exactly two decimal integers. It rejects trailing bytes such as a newline, forms like 1e1, and
// values as large as 99999999. Numbers the page does not steer, such as 64 and 303, are refused as
// well.
TEST(WebMessagesTest, OnlyWellFormedCommandsForSteeredControlsAreTaken) {
  struct Case {
    const char* text;
    int number;  // 0: refused
    int value;
  };
  const Case cases[] = {
      {"set 19 2", 19, 2},
      {"set 1 35", 1, 35},
      {"set 69 1", 69, 1},
      {"set 21 -5", 21, -5},
      {"set 90 1", 90, 1},
      {"set 68 3", 68, 3},
      {"set 91 2", 91, 2},
      {"set 92 -1", 92, -1},
      {"set 93 500", 93, 500},
      {"set 94 3", 94, 3},
      {"set 20 1", 20, 1},
      {"set 64 1", 0, 0},
      {"set 303 1", 0, 0},  // not steered
      {"set 19", 0, 0},
      {"set 19 2 3", 0, 0},
      {"set  19 2", 0, 0},
      {"SET 19 2", 0, 0},
      {"set 19 x", 0, 0},
      {"set 19 99999999", 0, 0},
      {"", 0, 0},
      {"set 19 2\n", 0, 0},
      {"set 1e1 2", 0, 0},
  };
  for (const Case& c : cases) {
    if (const auto command = ExpectParsed(c.text, c.number)) {
      EXPECT_EQ(command->value, c.value) << c.text;
    }
  }
  // An oversized message is refused.
  EXPECT_FALSE(ParseWebCommand(std::string(100000, 's')));
  // The view spans nine bytes, so it includes the embedded NUL, which must cause refusal rather
  // than be read as "set 19".
  EXPECT_FALSE(ParseWebCommand(std::string_view("set 19\0 2", 9)));
}

// The text boxes (the strip's address, the GPIO chip and lines): what a page
// could send is taken whole; anything else is refused before it reaches a box.
TEST(WebMessagesTest, TextCommandsAreTakenOnlyWholeShortAndPrintable) {
  // This is exactly the longest text allowed; one more 'h' pushes it over the limit.
  const std::string longest(kOutputTextLongest, 'h');
  struct Case {
    std::string text;
    int number;  // 0: refused
    const char* value;
  };
  // Text commands take everything after the second space verbatim, including an empty value. They
  // refuse control bytes, DEL, bytes beyond ASCII and embedded NULs. The three text boxes (99, 101
  // and 102) accept only "text" commands, and any other number is refused.
  const Case cases[] = {
      {"text 99 10.0.0.7:4048", 99, "10.0.0.7:4048"},
      {"text 99 ", 99, ""},  // no strip
      {"text 101 gpiochip0", 101, "gpiochip0"},
      {"text 102 4, 17, -1 22", 102, "4, 17, -1 22"},
      {"text 102 x y", 102, "x y"},  // the core judges the lines, not the wire
      {"text 99 " + longest, 99, longest.c_str()},
      {"text 99 " + longest + "h", 0, ""},          // one byte too long
      {"text 99 " + std::string(200, 'h'), 0, ""},  // past the frame's limit
      {"text 99 host\\n", 99, "host\\n"},           // a backslash is printable
      {"text 99 host\n", 0, ""},
      {"text 99 host\r\nDDP = evil", 0, ""},  // control characters
      {std::string("text 99 a\0b", 11), 0, ""},
      {"text 99 h\x7f", 0, ""},
      {"text 99 \xd0\x9f", 0, ""},  // beyond ASCII
      {"text 97 5", 0, ""},         // a number box
      {"text 100 180", 0, ""},      // the pixel count is a number
      {"text 45 1", 0, ""},
      {"text 303 a", 0, ""},
      {"text x a", 0, ""},
      {"text 99", 0, ""},
      {"text  99 a", 0, ""},
      {"TEXT 99 a", 0, ""},
      {"set 99 1", 0, ""},  // a text box takes no number
      {"set 100 x", 0, ""},
  };
  for (const Case& c : cases) {
    if (const auto command = ExpectParsed(c.text, c.number)) {
      // A taken text command must carry its text; number commands leave it empty.
      ASSERT_TRUE(command->text) << c.text;
      EXPECT_EQ(*command->text, c.value) << c.text;
    }
  }
  // The numbers of the new boxes travel as numbers.
  EXPECT_EQ(ParseWebCommand("set 100 300")->value, 300);
  EXPECT_EQ(ParseWebCommand("set 103 1")->value, 1);
  // "set" on a number box yields a value and no text.
  EXPECT_FALSE(ParseWebCommand("set 100 300")->text);

  // Fitting checks the kind of each box as well as the parse. Text boxes need text no longer than
  // the limit, number boxes must have none, the pixel count takes 16384 but not 0, and the
  // active-low button refuses 2.
  Controls controls;
  EXPECT_TRUE(WebCommandFits(controls, WebCommand{ctl::kDdpAddressBox, 0, "h"}));
  EXPECT_TRUE(WebCommandFits(controls, WebCommand{ctl::kGpioLinesBox, 0, longest}));
  EXPECT_FALSE(WebCommandFits(controls, WebCommand{ctl::kGpioLinesBox, 0, longest + "1"}));
  EXPECT_FALSE(WebCommandFits(controls, WebCommand{ctl::kDdpAddressBox, 1, std::nullopt}));
  EXPECT_FALSE(WebCommandFits(controls, WebCommand{ctl::kLevelBar, 0, "10"}));
  EXPECT_TRUE(WebCommandFits(controls, WebCommand{ctl::kDdpPixelsBox, 16384, std::nullopt}));
  EXPECT_FALSE(WebCommandFits(controls, WebCommand{ctl::kDdpPixelsBox, 0, std::nullopt}));
  EXPECT_FALSE(WebCommandFits(controls, WebCommand{ctl::kGpioActiveLowButton, 2, std::nullopt}));
}

TEST(WebMessagesTest, AFrameCarriesLampsBandsLevelSilenceAndStates) {
  WebFrame frame;
  // The lit flags become a string of digits, one per lamp, so entries 0 and 17 show as the first
  // and last 1 in "100000000000000001".
  frame.lit[0] = frame.lit[17] = 1;
  frame.bands[2] = 12.34f;
  // Bands are written with one decimal, so 12.34 appears as 12.3 and a negative value is clamped
  // to 0.0.
  frame.bands[3] = -1.0f;  // never a negative bar
  frame.input_level = 4321;
  // The silent flag is written as 1 rather than true.
  frame.silent = true;
  frame.states[0] = 3;
  const std::string json = FrameJson(frame);
  EXPECT_NE(json.find("\"l\":\"100000000000000001\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"b\":[0.0,0.0,12.3,0.0,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"in\":4321"), std::string::npos) << json;
  EXPECT_NE(json.find("\"si\":1"), std::string::npos) << json;
  EXPECT_NE(json.find("\"s\":[3,"), std::string::npos) << json;
}

TEST(WebMessagesTest, SetupTextsAreEscapedForThePage) {
  WebSetup setup;
  setup.texts = BuiltInWebTexts();
  setup.presets = {"Rock \"live\"", "a\\b", std::string("tab\there")};
  const std::string json = SetupJson(setup);
  EXPECT_NE(json.find(R"("Rock \"live\"")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("a\\b")"), std::string::npos);
  EXPECT_NE(json.find(R"("tab\u0009here")"), std::string::npos);
  EXPECT_NE(json.find("\"Режим\""), std::string::npos);
}

class WebFolderTest : public ::testing::Test {
 protected:
  testing::TempFolder folder_;
};

TEST_F(WebFolderTest, ShippedEnglishAndAFileWithoutTheKeysGiveEveryText) {
  // The shipped English file fills every slot with a non-empty text, checked at indexes 0, 1 and
  // 29.
  const WebTexts english =
      ReadWebTexts((fs::path(LUMIGLOW_SOURCE_DIR) / "assets" / "English.lng").string());
  EXPECT_EQ(english[0], "Lumiglow remote");
  EXPECT_EQ(english[1], "Mode");
  EXPECT_EQ(english[29], "Devices");
  for (const std::string& text : english) EXPECT_FALSE(text.empty());
  // A missing language file falls back to the built-in texts, and reading it does not create the
  // file.
  const WebTexts missing = ReadWebTexts((folder_.Path() / "Nowhere.lng").string());
  EXPECT_EQ(missing, BuiltInWebTexts());
  EXPECT_FALSE(fs::exists(folder_.Path() / "Nowhere.lng"));
}

TEST_F(WebFolderTest, TheTokenIsMadeOnceAndKeptForTheUserAlone) {
  std::string error;
  const std::string token = LoadOrMakeWebToken(folder_.Path().string(), error);
  // An empty or short token means creation failed, and the error text explains why.
  ASSERT_EQ(token.size(), 32u) << error;
  // lstat reports the mode of the token file itself rather than of anything it might point to.
  struct stat info {};
  ASSERT_EQ(::lstat((folder_.Path() / kWebTokenFile).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // A second call reads back the stored token instead of making a new one.
  EXPECT_EQ(LoadOrMakeWebToken(folder_.Path().string(), error), token);
  EXPECT_TRUE(TokensMatch(token, token));
  // Two tokens match only when they are whole and equal; a 31-character prefix and two empty
  // strings both fail.
  EXPECT_FALSE(TokensMatch(token.substr(0, 31), token));
  EXPECT_FALSE(TokensMatch("", ""));

  // A token others could read is no secret: a new one replaces it.
  ::chmod((folder_.Path() / kWebTokenFile).c_str(), 0644);
  // Once the file is readable by group or others, the stored token is discarded and a fresh one is
  // written with mode 0600.
  const std::string second = LoadOrMakeWebToken(folder_.Path().string(), error);
  EXPECT_NE(second, token);
  ASSERT_EQ(::lstat((folder_.Path() / kWebTokenFile).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A link in its place is replaced, never written through.
  { std::ofstream(folder_.Path() / "elsewhere") << "keep\n"; }
  fs::remove(folder_.Path() / kWebTokenFile);
  fs::create_symlink(folder_.Path() / "elsewhere", folder_.Path() / kWebTokenFile);
  // The link is removed and a regular file made in its place, while the target keeps its single
  // line "keep".
  const std::string third = LoadOrMakeWebToken(folder_.Path().string(), error);
  EXPECT_EQ(third.size(), 32u);
  EXPECT_FALSE(fs::is_symlink(folder_.Path() / kWebTokenFile));
  std::ifstream kept(folder_.Path() / "elsewhere");
  std::string line;
  std::getline(kept, line);
  EXPECT_EQ(line, "keep");
}

}  // namespace
}  // namespace lumiglow
