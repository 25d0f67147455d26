// The web remote's own texts: keys ac110..ac139 of the language file's group
// MainWin, built in Russian. Kept as UTF-8, as the page takes them.
#pragma once

#include <array>
#include <string>

#include "texts/keyed_texts.h"

namespace lumiglow {

inline constexpr int kWebTextCount = 30;
extern const std::array<KeyedText, kWebTextCount> kWebTextTable;
using WebTexts = std::array<std::string, kWebTextCount>;

WebTexts BuiltInWebTexts();
// Reads the language file of that (8-bit) name; every key it lacks reads as
// built in. Uses the calling thread's preference file.
WebTexts ReadWebTexts(const std::string& language_file);

}  // namespace lumiglow
