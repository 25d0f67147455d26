// What the window's sound-source box lists and says: its entries for the
// sources of the sound server, and its tooltip naming the source heard and the
// capture's state. Pure logic; texts are Windows-1251 bytes.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/pulse_capture.h"
#include "platform/audio/pulse_inputs.h"
#include "texts/ui_texts.h"

namespace lumiglow {

struct SourceItem {
  std::string text;    // as the box shows it
  std::string choice;  // default, monitor, pulse:NAME; empty for a file or the demo
  bool absent = false;
};

// The default input, what is playing (the monitor of the default output), then
// every source by its description, microphones and line inputs before the
// monitors. `input` is what the run listens to: a source the server lacks keeps
// an entry among its kind, marked absent; a file or the demo is the only entry.
// While no sound server answers, the entry heard says so in the box itself.
std::vector<SourceItem> SourceBoxItems(const std::vector<PulseSourceInfo>& sources,
                                       const std::string& input, const UiTexts& texts,
                                       CaptureState state = CaptureState::kListening);

// The entry of `input`, -1 when none.
int SourceItemIndex(const std::vector<SourceItem>& items, const std::string& input);

// "<title>: <entry>", then the source heard by its description and the state
// (listening, connecting, no sound server, source absent), then a line when the
// command line chose it.
std::string SourceTooltip(const std::vector<SourceItem>& items, const std::string& input,
                          const std::vector<PulseSourceInfo>& sources,
                          const std::string& heard_source, CaptureState state, bool given,
                          const UiTexts& texts);

}  // namespace lumiglow
