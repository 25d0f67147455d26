/*
 * Asks the sound server for its sources and prints them in two groups, inputs then monitors, with
 * the names aligned in one column.
 */
#include "app/core/list_inputs.h"

#include <algorithm>
#include <cstdio>

#include "texts/terminal_lines.h"

namespace lumiglow {

std::string FormatInputList(const std::vector<PulseSourceInfo>& sources) {
  std::size_t width = 0;
  // The widest name over both groups sets the column; with names of 3 and 7 characters the pads
  // are 6 and 2 spaces, so both descriptions start in the same column.
  for (const auto& source : sources) width = std::max(width, source.name.size());
  std::string text;
  for (const bool monitors : {false, true}) {
    text +=
        monitors ? "Monitors of outputs (what is playing):\n" : "Microphones and line inputs:\n";
    bool any = false;
    for (const auto& source : sources) {
      if (source.is_monitor != monitors) continue;
      text += "  " + source.name + std::string(width - source.name.size() + 2, ' ') +
              source.description + "\n";
      any = true;
    }
    if (!any) text += "  (none)\n";
  }
  return text;
}

int ListInputs() {
  std::vector<PulseSourceInfo> sources;
  std::string error;
  if (!ListPulseSources(sources, error)) {
    SayOnTerminal(error);
    return 1;
  }
  std::fputs(FormatInputList(sources).c_str(), stdout);
  return 0;
}

}  // namespace lumiglow
