// The first DDP strip's and the GPIO relays' boxes: which texts they take,
// what they show of setting.dat, and the one key a change writes.
#include "settings/output_boxes.h"

#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "temp_folder.h"

namespace lumiglow {
namespace {

using testing::ReadText;
using testing::TempFolder;
using testing::WriteFile;

// Each case pairs one of the three checks with a text: the check returns nothing when the text is
// taken and a reason when it is refused. The table shows that an empty text passes all three
// checks. A DDP port must lie between 1 and 65535, and the host before it may not be empty. GPIO
// lines take up to 18 entries split by commas or blanks, where empty items are skipped and -1 may
// repeat but no other line may.
TEST(OutputBoxesTest, OnlyTextsTheOutputsCanUseAreTaken) {
  struct Case {
    // A pointer to one of the free check functions, so a single table can mix all three.
    std::optional<std::string> (*check)(const std::string&);
    std::string text;
    bool taken;
  };
  const Case cases[] = {
      {DdpAddressFault, "", true},
      {DdpAddressFault, "wled-kitchen.local", true},
      {DdpAddressFault, "10.0.0.7:4049", true},
      {DdpAddressFault, "[fe80::1]:4048", true},
      {DdpAddressFault, "10.0.0.7:0", false},
      {DdpAddressFault, "10.0.0.7:65536", false},
      {DdpAddressFault, "10.0.0.7:", false},
      {DdpAddressFault, ":4048", false},
      {DdpAddressFault, "two words", false},
      {DdpAddressFault, "host\tname", false},
      {DdpAddressFault, "h\xc3\xa9te", false},
      {GpioChipFault, "", true},
      {GpioChipFault, "gpiochip0", true},
      {GpioChipFault, "/dev/gpiochip1", true},
      {GpioChipFault, "pinctrl-bcm2711", true},
      {GpioChipFault, "chip\r\nDDP = x", false},
      {GpioLinesFault, "", true},
      {GpioLinesFault, "17,27,-1,22", true},
      {GpioLinesFault, "4 5 6", true},
      {GpioLinesFault, " 4, 5 ,, 6 ", true},
      {GpioLinesFault, "-1,-1,-1", true},
      {GpioLinesFault, "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17", true},
      {GpioLinesFault, "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18", false},
      {GpioLinesFault, "4,4", false},
      {GpioLinesFault, "-2", false},
      {GpioLinesFault, "65536", false},
      {GpioLinesFault, "99999999999999999999", false},
      {GpioLinesFault, "4;5", false},
      {GpioLinesFault, "0x10", false},
      {GpioLinesFault, "gpio17", false},
      {GpioLinesFault, "4\n5", false},
  };
  for (const Case& c : cases) {
    const auto fault = c.check(c.text);
    // The message quotes the text and adds the reason when there is one, so a failing row names
    // its own input.
    EXPECT_EQ(!fault, c.taken) << '"' << c.text << '"' << (fault ? ": " + *fault : "");
    if (fault) {
      // A refusal must always carry a reason to show.
      EXPECT_FALSE(fault->empty());
    }
  }
}

// Each case writes setting.dat, reads it into fresh controls, and compares every output box and
// the strip list. Without DDP_PIXELS the box shows 180. Without a port the strip uses 4048.
// Blank-separated lines are shown with commas, and lines that are all -1 show an empty box.
TEST(OutputBoxesTest, TheBoxesShowTheFilesStripAndRelays) {
  struct Case {
    std::string file;
    // The text given with --ddp for this run; empty means none.
    std::string run_strip;  // --ddp
    std::string address;
    int pixels;
    std::string chip, lines;
    int active_low;
    std::vector<DdpTarget> strips;
  };
  const Case cases[] = {
      {"Invert = 0\r\n", "", "", 180, "", "", 0, {}},
      {"DDP = 10.0.0.7:4049\r\nDDP_PIXELS = 300\r\n",
       "",
       "10.0.0.7:4049",
       300,
       "",
       "",
       0,
       {{"10.0.0.7", 4049, 300}}},
      // A strip from the command line shows in the box for this run.
      {"DDP = 10.0.0.7\r\n",
       "127.0.0.1:5000",
       "127.0.0.1:5000",
       180,
       "",
       "",
       0,
       {{"127.0.0.1", 5000, 180}}},
      // No first strip: the second is still the file's.
      {"DDP2 = b.local\r\nDDP2_PIXELS = 60\r\nDDP_PIXELS = 20\r\n",
       "",
       "",
       20,
       "",
       "",
       0,
       {{"b.local", 4048, 60}}},
      {"GPIO_CHIP = gpiochip0\r\nGPIO_LINES = 17 27 -1 22\r\nGPIO_ACTIVE_LOW = 1\r\n",
       "",
       "",
       180,
       "gpiochip0",
       "17,27,-1,22",
       1,
       {}},
      {"GPIO_CHIP = gpiochip0\r\nGPIO_LINES = -1,-1\r\n", "", "", 180, "gpiochip0", "", 0, {}},
  };
  for (const Case& c : cases) {
    TempFolder folder{TempFolder::kEnter};
    WriteFile(kSettingFile, c.file);
    Controls controls;
    // The run strip replaces the file's first strip in both the box and the strips, as the third
    // case shows.
    const ControlSettings read = ReadControlSettings(controls, {}, c.run_strip);
    EXPECT_EQ(controls.Text(ctl::kDdpAddressBox), c.address) << c.file;
    EXPECT_EQ(controls.State(ctl::kDdpPixelsBox), c.pixels) << c.file;
    EXPECT_EQ(controls.Text(ctl::kGpioChipBox), c.chip) << c.file;
    EXPECT_EQ(controls.Text(ctl::kGpioLinesBox), c.lines) << c.file;
    EXPECT_EQ(controls.State(ctl::kGpioActiveLowButton), c.active_low) << c.file;
    EXPECT_EQ(read.ddp, c.strips) << c.file;
    // The strip list rebuilt from the raw keys must match the list ReadControlSettings produced.
    EXPECT_EQ(DdpStrips(read.DDP, read.DDP_PIXELS, read.ddp_more), c.strips) << c.file;
    // Reading alone must leave the file byte-for-byte as written.
    EXPECT_EQ(ReadText(kSettingFile), c.file) << "reading wrote";
  }
}

// Each box writes its own key and nothing else, and the value reads back.
TEST(OutputBoxesTest, AChangedBoxSavesItsKeyAloneAndReadsBack) {
  // These lines are already in the written "key = value" form, so after a save they must survive
  // unchanged; GPIO_LINES is here so only the lines box may touch it.
  const std::string kept = "X_form = 5\r\nDDP2 = b.local\r\nGPIO_LINES = 4 5\r\n";
  struct Case {
    int number;
    std::string text;
    int state;
    std::string line;
  };
  const Case cases[] = {
      {ctl::kDdpAddressBox, "10.0.0.9:4050", 0, "DDP = 10.0.0.9:4050\r\n"},
      {ctl::kDdpPixelsBox, "", 512, "DDP_PIXELS = 512\r\n"},
      {ctl::kGpioChipBox, "/dev/gpiochip2", 0, "GPIO_CHIP = /dev/gpiochip2\r\n"},
      {ctl::kGpioActiveLowButton, "", 1, "GPIO_ACTIVE_LOW = 1\r\n"},
  };
  for (const Case& c : cases) {
    TempFolder folder{TempFolder::kEnter};
    WriteFile(kSettingFile, kept);
    Controls controls;
    // Line edits are set through their text and all other kinds through their state.
    if (controls.Kind(c.number) == ControlKind::kLineEdit) {
      controls.SetText(c.number, c.text);
    } else {
      controls.SetState(c.number, c.state);
    }
    SaveOutputBox(controls, c.number);
    // The new key is added after the kept lines, and no other key appears.
    EXPECT_EQ(ReadText(kSettingFile), kept + c.line) << c.number;
    Controls read_back;
    // A fresh set of controls proves the saved value, not the one in memory, fills the box.
    ReadControlSettings(read_back);
    EXPECT_EQ(read_back.Text(c.number), controls.Text(c.number)) << c.number;
    EXPECT_EQ(read_back.State(c.number), controls.State(c.number)) << c.number;
  }
  // The lines replace the key in its place.
  TempFolder folder{TempFolder::kEnter};
  WriteFile(kSettingFile, kept);
  Controls controls;
  // The lines box is tested apart, because its key already sits in the kept file.
  controls.SetText(ctl::kGpioLinesBox, "6,7");
  SaveOutputBox(controls, ctl::kGpioLinesBox);
  // GPIO_LINES keeps its place as the third line instead of moving to the end.
  EXPECT_EQ(ReadText(kSettingFile), "X_form = 5\r\nDDP2 = b.local\r\nGPIO_LINES = 6,7\r\n");
}

// A refusal puts the text in force back into the box and adds the reason on a new line under the
// box's own tooltip. A later refusal replaces that reason rather than stacking it, and acceptance
// restores the plain tooltip.
TEST(OutputBoxesTest, ARefusalShowsWhatIsInForceAndSaysWhyUntilATextIsTaken) {
  Controls controls;
  // The tooltip is captured before any refusal, as the base that later tooltips are compared
  // against.
  const std::string own = controls.Tooltip(ctl::kGpioLinesBox);
  controls.SetText(ctl::kGpioLinesBox, "4,4");
  RefuseOutputBox(controls, ctl::kGpioLinesBox, "4,5", "GPIO line 4 twice");
  EXPECT_EQ(controls.Text(ctl::kGpioLinesBox), "4,5");
  EXPECT_EQ(controls.Tooltip(ctl::kGpioLinesBox), own + "\nGPIO line 4 twice");
  RefuseOutputBox(controls, ctl::kGpioLinesBox, "4,5", "again");
  EXPECT_EQ(controls.Tooltip(ctl::kGpioLinesBox), own + "\nagain");
  AcceptOutputBox(controls, ctl::kGpioLinesBox);
  EXPECT_EQ(controls.Tooltip(ctl::kGpioLinesBox), own);
}

}  // namespace
}  // namespace lumiglow
