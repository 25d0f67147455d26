// The line every start prints on standard error to say what it listens to:
// the default input, what is playing, a source by name, a file, or the demo
// and why. Its texts are language keys ac60..ac67, with built-in Russian texts.
#pragma once

#include <string>
#include <vector>

#include "app/core/open_input.h"
#include "settings/languages.h"

namespace lumiglow {

// The keys and built-in texts (8-bit), in key order.
std::vector<LanguageKey> InputMessageKeys();

// The texts of `language_file` (group MainWin) for those keys, each missing
// one built in; a missing file gives the built-in texts.
std::vector<std::string> ReadInputMessageTexts(const std::string& language_file);

// The line (UTF-8, without "lumiglow: " and line break) for `input` with the
// texts of ReadInputMessageTexts.
std::string InputMessageLine(const OpenedInput& input, const std::vector<std::string>& texts);

// Prints the line in the language named `language` (8-bit, as LanguageBox
// shows it: its file is `language`.lng in the current directory).
void SayInput(const OpenedInput& input, const std::string& language);

}  // namespace lumiglow
