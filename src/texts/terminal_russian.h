// The Russian wording of the program's diagnostics on standard error.
#pragma once

#include <array>

namespace lumiglow {

// An English line with holes "{}" and its Russian wording, whose holes are
// numbered "{1}".."{9}" in the English order (Russian may put them elsewhere).
struct TerminalPattern {
  const char* english;
  const char* russian;
};

// A text that stands alone or fills a hole: a system error, a fixed name.
struct TerminalPhrase {
  const char* english;
  const char* russian;
};

// Tried in order: a longer pattern comes before a shorter one it would also fit.
extern const std::array<TerminalPattern, 59> kRussianPatterns;
extern const std::array<TerminalPhrase, 40> kRussianPhrases;

}  // namespace lumiglow
