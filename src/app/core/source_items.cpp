/*
 * Builds the source box's entries and tooltip from a source list, the run's input string and the
 * capture's state. Each entry carries its shown text, converted to Windows-1251, and the choice
 * string that the chooser acts on and saves; SourceItemIndex maps an input back to its entry, and
 * SourceTooltip uses that entry for its first line.
 */
#include "app/core/source_items.h"

#include "settings/input_setting.h"
#include "texts/cp1251.h"

namespace lumiglow {
namespace {

constexpr std::string_view kPulse = "pulse:";
constexpr std::string_view kMonitorSuffix = ".monitor";

std::string Described(const PulseSourceInfo& source) {
  // A source with an empty description is shown by its name.
  return Cp1251FromUtf8(source.description.empty() ? source.name : source.description);
}

// Sources that share a description (several null sinks, two equal cards) are
// told apart by their names.
std::string Entry(const PulseSourceInfo& source, const std::vector<PulseSourceInfo>& sources) {
  // The count includes the source itself, so more than 1 means another shares its description: two
  // null sinks both described "Null Output" become "Null Output (null1)" and "Null Output
  // (null2)".
  int same = 0;
  for (const PulseSourceInfo& other : sources) same += other.description == source.description;
  return same > 1 ? Described(source) + " (" + Cp1251FromUtf8(source.name) + ")"
                  : Described(source);
}

const PulseSourceInfo* Find(const std::vector<PulseSourceInfo>& sources, const std::string& name) {
  for (const PulseSourceInfo& source : sources) {
    if (source.name == name) return &source;
  }
  return nullptr;
}

std::string StateText(CaptureState state, const UiTexts& texts) {
  switch (state) {
    case CaptureState::kListening:
      return texts.Get(UiText::kSourceListening);
    case CaptureState::kNoServer:
      return texts.Get(UiText::kSourceNoServer);
    case CaptureState::kSourceAbsent:
      return texts.Get(UiText::kSourceMissing);
    case CaptureState::kConnecting:
      break;
  }
  // kConnecting ends here, as would any other state.
  return texts.Get(UiText::kSourceConnecting);
}

}  // namespace

std::vector<SourceItem> SourceBoxItems(const std::vector<PulseSourceInfo>& sources,
                                       const std::string& input, const UiTexts& texts,
                                       CaptureState state) {
  // A file path or "demo" is not a source choice: a single entry whose choice is empty.
  if (!IsSourceChoice(input)) {
    const std::string what = input == "demo" ? texts.Get(UiText::kSourceDemo)
                                             : texts.Get(UiText::kSourceFile) + ": " + input;
    return {{what, "", false}};
  }
  std::vector<SourceItem> items = {{texts.Get(UiText::kSourceDefault), "default", false},
                                   {texts.Get(UiText::kSourceMonitor), "monitor", false}};
  const std::string wanted =
      input.starts_with(kPulse) ? input.substr(kPulse.size()) : std::string();
  const bool wanted_absent = !wanted.empty() && Find(sources, wanted) == nullptr;
  // Two passes: microphones and line inputs first, then monitors.
  for (const bool monitors : {false, true}) {
    for (const PulseSourceInfo& source : sources) {
      if (source.is_monitor == monitors)
        items.push_back({Entry(source, sources), std::string(kPulse) + source.name, false});
    }
    // A chosen source that is not there stays among its kind, by its name.
    if (wanted_absent && wanted.ends_with(kMonitorSuffix) == monitors) {
      items.push_back(
          {Cp1251FromUtf8(wanted) + " (" + texts.Get(UiText::kAbsentMark) + ")", input, true});
    }
  }
  // Marks the input's entry, fixed entries included, when no server answers.
  if (state == CaptureState::kNoServer) {
    for (SourceItem& item : items)
      if (item.choice == input) item.text += " (" + texts.Get(UiText::kSourceNoServer) + ")";
  }
  return items;
}

int SourceItemIndex(const std::vector<SourceItem>& items, const std::string& input) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    // An empty choice matches any input that is not a source choice, so the file or demo entry is
    // found.
    if (items[i].choice == input || (items[i].choice.empty() && !IsSourceChoice(input)))
      return static_cast<int>(i);
  }
  return -1;
}

std::string SourceTooltip(const std::vector<SourceItem>& items, const std::string& input,
                          const std::vector<PulseSourceInfo>& sources,
                          const std::string& heard_source, CaptureState state, bool given,
                          const UiTexts& texts) {
  const int index = SourceItemIndex(items, input);
  // Without an entry, the raw input stands in the tooltip.
  const std::string entry = index >= 0 ? items[static_cast<std::size_t>(index)].text : input;
  std::string tip = texts.Get(UiText::kSourceTitle) + ": " + entry;
  if (IsSourceChoice(input)) {
    // For the default input and what is playing, which source that is now.
    const PulseSourceInfo* heard = Find(sources, heard_source);
    std::string heard_text =
        heard != nullptr ? Entry(*heard, sources) : Cp1251FromUtf8(heard_source);
    tip += "\n";
    // The heard source is left out when empty, equal to the entry, or its start: entry "Speakers
    // (no sound server)" with heard "Speakers" names it once.
    if (!heard_text.empty() && heard_text != entry && !entry.starts_with(heard_text))
      tip += heard_text + " - ";
    tip += StateText(state, texts);
  }
  // The line appears only while `given` is set.
  if (given) tip += "\n(" + texts.Get(UiText::kSourceGiven) + ")";
  return tip;
}

}  // namespace lumiglow
