// The lines the program prints on standard error, in one language a run.
// Every part of the program words its diagnostics in English; the language
// texts (language files, or the built-in Russian) word the keyed lines. When
// the run speaks the built-in Russian, a diagnostic is given in Russian from
// a catalog of line patterns, so the terminal never mixes two languages.
// A line the catalog does not know is printed as it is.
//
// Thread-safe: devices, capture and the web remote say their lines from their
// own threads while the window may change the language.
#pragma once

#include <string>
#include <string_view>

namespace lumiglow {

enum class TerminalLanguage { kEnglish, kRussian };

void SetTerminalLanguage(TerminalLanguage language);
TerminalLanguage CurrentTerminalLanguage();

// `line` (UTF-8, English) in `language`.
std::string TerminalLine(std::string_view line, TerminalLanguage language);

// Prints "lumiglow: " and the line, in the run's language, on standard error.
void SayOnTerminal(std::string_view line);

}  // namespace lumiglow
