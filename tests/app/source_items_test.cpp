// The sound-source box's entries and tooltip, and the choice of what a run
// listens to.
#include "app/core/source_items.h"

#include <gtest/gtest.h>

#include "app/core/input_choice.h"
#include "texts/cp1251.h"

namespace lumiglow {
namespace {

// Turns a UTF-8 literal into the CP1251 bytes that the box texts are compared against.
std::string Ru(const char* utf8) {
  return Cp1251FromUtf8(utf8);
}

// Monitors carry true in the third field; the two monitors share the description "Monitor of Null
// Output", which the first case expects to be told apart by the source name in parentheses.
const std::vector<PulseSourceInfo> kSources = {
    {"out.monitor", "Monitor of Built-in Audio", true},
    {"mic", "Built-in Microphone", false},
    {"null1.monitor", "Monitor of Null Output", true},
    {"null2.monitor", "Monitor of Null Output", true},
    {"usb", "USB Микрофон", false},
};

// Flattens each item to "text => choice", so one EXPECT_EQ compares the whole list and a failure
// shows both what the box displays and what it stores.
std::vector<std::string> Texts(const std::vector<SourceItem>& items) {
  std::vector<std::string> texts;
  for (const SourceItem& item : items) texts.push_back(item.text + " => " + item.choice);
  return texts;
}

// One box case: an empty expected list checks only the selected index, and state defaults to
// listening.
struct ItemsCase {
  const char* label;
  std::string input;
  std::vector<PulseSourceInfo> sources;
  std::vector<std::string> expected;
  int selected;
  CaptureState state = CaptureState::kListening;
};

class SourceItemsTest : public ::testing::TestWithParam<ItemsCase> {};

TEST_P(SourceItemsTest, ListsTheFixedEntriesThenMicrophonesThenMonitors) {
  const ItemsCase& c = GetParam();
  UiTexts texts;
  const std::vector<SourceItem> items = SourceBoxItems(c.sources, c.input, texts, c.state);
  // Skipping the list check lets a case such as "a chosen source present" test only where the
  // input lands.
  if (!c.expected.empty()) {
    EXPECT_EQ(Texts(items), c.expected) << c.label;
  }
  // The index counts the fixed entries too: "pulse:mic" with kSources lands at 2, right after the
  // default and monitor entries.
  EXPECT_EQ(SourceItemIndex(items, c.input), c.selected) << c.label;
}

// The two fixed entries open every list built for a sound-server input; their stored choices are
// "default" and "monitor".
const std::string kDefault = Ru("Вход по умолчанию") + " => default";
const std::string kMonitor = Ru("Что звучит (монитор выхода)") + " => monitor";

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceItemsTest,
    ::testing::Values(
        ItemsCase{
            "every source, twins told apart by name",
            "monitor",
            kSources,
            {kDefault, kMonitor, "Built-in Microphone => pulse:mic",
             Ru("USB Микрофон => pulse:usb"), "Monitor of Built-in Audio => pulse:out.monitor",
             "Monitor of Null Output (null1.monitor) => pulse:null1.monitor",
             "Monitor of Null Output (null2.monitor) => pulse:null2.monitor"},
            1},
        ItemsCase{"a chosen source present", "pulse:mic", kSources, {}, 2},
        ItemsCase{"an absent microphone stays among the microphones",
                  "pulse:headset",
                  {{"mic", "Mic", false}, {"out.monitor", "Out", true}},
                  {kDefault, kMonitor, "Mic => pulse:mic", Ru("headset (нет) => pulse:headset"),
                   "Out => pulse:out.monitor"},
                  3},
        ItemsCase{"an absent monitor stays among the monitors",
                  "pulse:hdmi.monitor",
                  {},
                  {kDefault, kMonitor, Ru("hdmi.monitor (нет) => pulse:hdmi.monitor")},
                  2},
        ItemsCase{"no server: the fixed entries", "default", {}, {kDefault, kMonitor}, 0},
        ItemsCase{"no server yet: the entry heard says so in the box",
                  "monitor",
                  {},
                  {kDefault, Ru("Что звучит (монитор выхода) (нет звукового сервера) => monitor")},
                  1,
                  CaptureState::kNoServer},
        ItemsCase{
            "a file is the only entry", "song.flac", kSources, {Ru("Файл: song.flac => ")}, 0},
        ItemsCase{"the demo", "demo", kSources, {Ru("Встроенное демо => ")}, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// With a choice that matches a present source, and the default state, no item may carry the absent
// flag.
TEST(SourceItemsMarkTest, ThePresentChoiceIsNotMarkedAbsent) {
  UiTexts texts;
  for (const SourceItem& item : SourceBoxItems(kSources, "pulse:mic", texts))
    EXPECT_FALSE(item.absent) << item.text;
}

struct TooltipCase {
  std::string input;
  std::string heard;
  CaptureState state;
  bool given;
  std::string expected;
};

// Each tooltip starts with "Источник звука: " and the chosen item's text. Its second line is the
// heard source's description with " - слушаю" when the monitor is chosen, or the bare state
// otherwise. A source given on the command line adds the not-saved note, and the connecting demo
// shows no state line.
TEST(SourceTooltipTest, NamesTheSourceHeardAndItsState) {
  UiTexts texts;
  const TooltipCase cases[] = {
      {"monitor", "out.monitor", CaptureState::kListening, false,
       Ru("Источник звука: Что звучит (монитор выхода)\nMonitor of Built-in Audio - слушаю")},
      {"default", "", CaptureState::kNoServer, false,
       Ru("Источник звука: Вход по умолчанию\nнет звукового сервера")},
      {"pulse:mic", "mic", CaptureState::kListening, true,
       Ru("Источник звука: Built-in Microphone\nслушаю\n(задан в командной строке, не "
          "сохраняется)")},
      {"pulse:gone", "gone", CaptureState::kSourceAbsent, false,
       Ru("Источник звука: gone (нет)\nисточник отсутствует")},
      {"default", "", CaptureState::kConnecting, false,
       Ru("Источник звука: Вход по умолчанию\nподключение")},
      {"demo", "", CaptureState::kConnecting, true,
       Ru("Источник звука: Встроенное демо\n(задан в командной строке, не сохраняется)")},
  };
  for (const TooltipCase& c : cases) {
    // The tooltip is built from the same items the box shows, so an absent choice reads "gone
    // (нет)" as in the box.
    const auto items = SourceBoxItems(kSources, c.input, texts);
    EXPECT_EQ(SourceTooltip(items, c.input, kSources, c.heard, c.state, c.given, texts), c.expected)
        << c.input;
  }
}

// What a run listens to: the command line, the saved choice, then the server.
TEST(ChooseInputTest, CommandLineThenSavedChoiceThenWhatIsPlaying) {
  // has_output is optional, and nullopt means no sound server answered.
  const struct {
    std::optional<std::string> command_line, saved;
    std::optional<bool> has_output;
    std::string expected;
  } cases[] = {
      {"pulse:x", "monitor", true, "pulse:x"},
      {"song.wav", std::nullopt, std::nullopt, "song.wav"},
      {std::nullopt, "pulse:mic", true, "pulse:mic"},
      {std::nullopt, "default", true, "default"},
      {std::nullopt, std::nullopt, true, "monitor"},
      {std::nullopt, std::nullopt, false, "default"},
      {std::nullopt, std::nullopt, std::nullopt, "default"},  // no server answers
  };
  // Command line first, even over a saved choice; the saved choice next; otherwise "monitor" only
  // when the server reports an output, and "default" when it reports none or does not answer.
  for (const auto& c : cases)
    EXPECT_EQ(ChooseInput(c.command_line, c.saved, c.has_output), c.expected)
        << c.command_line.value_or("-") << " " << c.saved.value_or("-");
}

}  // namespace
}  // namespace lumiglow
