// The line every start prints on standard error to say what it listens to:
// the default input, what is playing, a source by name, a file, or the demo
// and why. Its texts are language keys ac60..ac67, with built-in Russian texts.
#pragma once

#include <array>
#include <string>

#include "app/core/open_input.h"
#include "texts/keyed_texts.h"

namespace lumiglow {

enum class InputText {
  kDefault,
  kMonitor,
  kSource,
  kFile,
  kFileOffline,
  kDemo,
  kDemoOffline,
  kNoServer
};

inline constexpr int kInputTextCount = 8;
extern const std::array<KeyedText, kInputTextCount> kInputTextTable;

class InputMessageTexts : public KeyedTexts<InputText, kInputTextCount, kInputTextTable> {};

// The texts of `language_file` (group MainWin) for those keys, each missing
// one built in; a missing file gives the built-in texts.
InputMessageTexts ReadInputMessageTexts(const std::string& language_file);

// The line (UTF-8, without "lumiglow: " and line break) for `input` with the
// texts of ReadInputMessageTexts.
std::string InputMessageLine(const OpenedInput& input, const InputMessageTexts& texts);

// Prints the line in the language named `language` (8-bit, as LanguageBox
// shows it: its file is `language`.lng in the current directory).
void SayInput(const OpenedInput& input, const std::string& language);

}  // namespace lumiglow
