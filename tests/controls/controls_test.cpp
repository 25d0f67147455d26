/*
 * Checks the Controls table, where each control has a ctl number, a kind, a range, a starting
 * state and a place in the window. SetState clamps bars, makes toggles 0 or 1 and clears a combo
 * box's selection for an index past its items. Program changes through SetState and SetText reach
 * the observer, while the FromWidget variants change the value without telling it. The layout is
 * checked by its invariants, and the CP1251 conversion that the texts use is tested last.
 */
#include "controls/controls.h"

#include <gtest/gtest.h>

#include "texts/cp1251.h"

namespace lumiglow {
namespace {

struct BarCase {
  int number;
  int lowest, highest, start;
};

class ControlsBarTest : public ::testing::TestWithParam<BarCase> {};

// Setting 100 past either end must read back as that end, not wrap or keep the old value.
TEST_P(ControlsBarTest, RangeAndStartAndClamping) {
  const BarCase c = GetParam();
  Controls controls;
  EXPECT_EQ(controls.State(c.number), c.start);
  EXPECT_EQ(controls.LowestPosition(c.number), c.lowest);
  EXPECT_EQ(controls.HighestPosition(c.number), c.highest);
  controls.SetState(c.number, c.highest + 100);
  EXPECT_EQ(controls.State(c.number), c.highest);
  controls.SetState(c.number, c.lowest - 100);
  EXPECT_EQ(controls.State(c.number), c.lowest);
}

INSTANTIATE_TEST_SUITE_P(
    Bars, ControlsBarTest,
    ::testing::Values(BarCase{ctl::ThresholdBar(1), 0, 39, 15},
                      BarCase{ctl::ThresholdBar(18), 0, 39, 15}, BarCase{ctl::kLevelBar, 0, 60, 35},
                      BarCase{ctl::kAgcBar, 1, 60, 35}, BarCase{ctl::kBrightBar, 0, 15, 11},
                      BarCase{ctl::kStepBar, 0, 255, 40}, BarCase{ctl::kSpeedBar, 0, 5, 0}));

// Any nonzero state, such as 7, reads back as 1.
TEST(ControlsTest, TogglesStartUpAndTakeZeroOrOne) {
  Controls controls;
  for (int n : {ctl::kKeyboardButton, ctl::kLptButton, ctl::kInvertButton}) {
    EXPECT_EQ(controls.State(n), 0);
    controls.SetState(n, 7);
    EXPECT_EQ(controls.State(n), 1);
  }
}

// A state of -1 means no selection and gives an empty text.
TEST(ControlsTest, ComboBoxesStartWithoutSelectionAndRejectIndicesBeyondItems) {
  Controls controls;
  EXPECT_EQ(controls.ItemCount(ctl::kModeBox), 6);
  EXPECT_EQ(controls.State(ctl::kModeBox), -1);
  EXPECT_EQ(controls.Text(ctl::kModeBox), "");
  // A pin box holds the 19 items "0" to "18", so 19 is one past the last.
  EXPECT_EQ(controls.ItemCount(ctl::PinBox(1)), 19);
  EXPECT_EQ(controls.ItemText(ctl::PinBox(1), 18), "18");
  // The effect box starts empty.
  EXPECT_EQ(controls.ItemCount(ctl::kEffectBox), 0);
  controls.SetState(ctl::PinBox(3), 5);
  EXPECT_EQ(controls.Text(ctl::PinBox(3)), "5");
  controls.SetState(ctl::PinBox(3), 19);  // beyond the items: no visible selection
  EXPECT_EQ(controls.State(ctl::PinBox(3)), -1);
}

// The layout's invariants rather than its numbers: every control inside the
// widened window, the narrow window's controls wholly inside it, no two
// controls on top of each other, each band's graph above its bar.
TEST(ControlsTest, LayoutKeepsEveryControlInItsWindowAndApart) {
  // Narrow and widened window sizes in pixels; every control must fit the wide one.
  constexpr int kNarrowWidth = 180, kNarrowHeight = 285, kWideWidth = 340, kWideHeight = 332;
  Controls controls;
  const std::vector<ControlSpec>& specs = Controls::Table();
  // Guards against a short table that would let the loops below pass without checking much.
  ASSERT_GT(specs.size(), 90u);
  for (const ControlSpec& s : specs) {
    const ControlGeometry& g = s.geometry;
    EXPECT_TRUE(g.x >= 0 && g.y >= 0 && g.w > 0 && g.h > 0 && g.x + g.w <= kWideWidth &&
                g.y + g.h <= kWideHeight)
        << s.name << " " << s.number;
    // A control whose top-left corner lies in the narrow window must fit wholly inside it; the
    // source box is the one exception.
    const bool starts_narrow = g.x < kNarrowWidth && g.y < kNarrowHeight;
    if (starts_narrow && s.number != ctl::kSourceBox) {
      EXPECT_TRUE(g.x + g.w <= kNarrowWidth && g.y + g.h <= kNarrowHeight)
          << s.name << " " << s.number << " crosses the narrow window's edge";
    }
  }
  // The version label lies under the serial-port box and the keyboard button,
  // as in the layout the window keeps.
  const auto allowed = [](int a, int b) {
    // Matches the pair in either order, because the loop visits each pair once, in table order.
    const auto pair = [a, b](int x, int y) { return (a == x && b == y) || (a == y && b == x); };
    return pair(ctl::kVersionLabel, ctl::kKeyboardButton) ||
           pair(ctl::kVersionLabel, ctl::kComPortBox);
  };
  for (std::size_t i = 0; i < specs.size(); ++i) {
    for (std::size_t j = i + 1; j < specs.size(); ++j) {
      const ControlGeometry& a = specs[i].geometry;
      const ControlGeometry& b = specs[j].geometry;
      // Half-open rectangles: controls that only touch, such as a.x + a.w == b.x, do not count as
      // overlapping.
      const bool overlap = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
      if (overlap && !allowed(specs[i].number, specs[j].number))
        ADD_FAILURE() << specs[i].name << " " << specs[i].number << " overlaps " << specs[j].name
                      << " " << specs[j].number;
    }
  }
  for (int band = 1; band <= ctl::kChannelCount; ++band) {
    const ControlGeometry bar = controls.Spec(ctl::ThresholdBar(band)).geometry;
    const ControlGeometry graph = controls.Spec(ctl::BandIndicator(band)).geometry;
    EXPECT_EQ(graph.x, bar.x) << band;
    // graph.y + graph.h < bar.y + 1 lets the graph's bottom edge meet the bar's top but not pass
    // it.
    EXPECT_LT(graph.y + graph.h, bar.y + 1) << band;
    if (band > 1) {
      // Bars must run left to right in band order.
      EXPECT_GT(bar.x, controls.Spec(ctl::ThresholdBar(band - 1)).geometry.x) << band;
    }
  }
  // kPinLabel1 + 1 is the second label, "PB3", which shows the labels are numbered across each row
  // before the next.
  EXPECT_EQ(controls.Text(ctl::kPinLabel1 + 1), "PB3");  // labels go row by row
  EXPECT_EQ(controls.Tooltip(ctl::ThresholdBar(18)), "10250 " + Cp1251FromUtf8("Гц"));
  // Control numbers have gaps: 22 names no control.
  EXPECT_FALSE(controls.Exists(22));
}

TEST(ControlsTest, ProgramChangesTellTheObserverAndWidgetChangesDoNot) {
  Controls controls;
  int told = 0;
  // The observer counts only changes to the level bar.
  controls.SetObserver([&](int number, ControlChange) { told += number == ctl::kLevelBar; });
  controls.SetState(ctl::kLevelBar, 10);
  // The widget's change still updates the state, to 11, but does not raise the count.
  controls.SetStateFromWidget(ctl::kLevelBar, 11);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(controls.State(ctl::kLevelBar), 11);
}

// The address, chip and lines boxes hold texts; a text longer than the box
// keeps, from the program or the widget, is cut at its longest.
TEST(ControlsTest, LineEditsKeepTheirTextUpToTheirLongest) {
  // A text of exactly the longest allowed length, which must be kept whole.
  const std::string longest(kOutputTextLongest, 'a');
  struct Case {
    int number;
    std::string given, kept;
  };
  const Case cases[] = {
      {ctl::kDdpAddressBox, "10.0.0.7:4048", "10.0.0.7:4048"},
      {ctl::kDdpAddressBox, "", ""},
      {ctl::kGpioChipBox, longest, longest},
      {ctl::kGpioLinesBox, longest + "bc", longest},
      {ctl::kGpioLinesBox, std::string(100000, '1'), std::string(kOutputTextLongest, '1')},
  };
  for (const Case& c : cases) {
    Controls controls;
    EXPECT_EQ(controls.Kind(c.number), ControlKind::kLineEdit);
    EXPECT_EQ(controls.Text(c.number), "") << c.number;
    controls.SetText(c.number, c.given);
    EXPECT_EQ(controls.Text(c.number), c.kept) << c.number;
    controls.SetTextFromWidget(c.number, c.given);
    EXPECT_EQ(controls.Text(c.number), c.kept) << c.number;
    // Its state is not its value: a number set on it leaves the text.
    controls.SetState(c.number, 5);
    EXPECT_EQ(controls.Text(c.number), c.kept) << c.number;
  }
  Controls controls;
  // The pixel-count box is numeric: it starts at 180 and ranges from 1 to 16384.
  EXPECT_EQ(controls.State(ctl::kDdpPixelsBox), 180);
  EXPECT_EQ(controls.HighestPosition(ctl::kDdpPixelsBox), 16384);
  EXPECT_EQ(controls.LowestPosition(ctl::kDdpPixelsBox), 1);
  EXPECT_EQ(controls.State(ctl::kGpioActiveLowButton), 0);
  int told = 0;
  controls.SetObserver([&](int number, ControlChange change) {
    // Counts only text changes on the chip box, so SetText adds 1 and SetTextFromWidget adds
    // nothing.
    told += number == ctl::kGpioChipBox && change == ControlChange::kText;
  });
  controls.SetText(ctl::kGpioChipBox, "gpiochip1");
  controls.SetTextFromWidget(ctl::kGpioChipBox, "gpiochip2");
  EXPECT_EQ(told, 1);
  EXPECT_EQ(controls.Text(ctl::kGpioChipBox), "gpiochip2");
}

// Cyrillic, Ё and № must survive a round trip through CP1251.
TEST(Cp1251Test, RoundTripsCyrillicAndMarksWhatItCannotHold) {
  const std::string cp = Cp1251FromUtf8("Нету Ёё №");
  EXPECT_EQ(cp, "\xCD\xE5\xF2\xF3 \xA8\xB8 \xB9");
  EXPECT_EQ(Utf8FromCp1251(cp), "Нету Ёё №");
  // A character CP1251 cannot hold and a cut UTF-8 sequence each become a single '?'.
  EXPECT_EQ(Cp1251FromUtf8("\xE4\xB8\xAD"), "?");  // a CJK character
  EXPECT_EQ(Cp1251FromUtf8("\xD0"), "?");          // a cut sequence
}

}  // namespace
}  // namespace lumiglow
