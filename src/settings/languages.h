// Language files "<name>.lng": the group MainWin maps the keys ac, ac1..ac21
// and ac34..ac57 to the texts of the tray menu, the UiTexts, and the tooltips,
// button texts and box entries of the window. Every missing key, group or file
// gives the built-in Russian text. Language files are only ever read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_context.h"

namespace lumiglow {

// A language key and its built-in text (8-bit), in the order they are applied.
struct LanguageKey {
  std::string key;
  std::string built_in;
};
// Every distinct key a language file can carry.
std::vector<LanguageKey> LanguageKeys();

// The texts of `keys` (8-bit) in group MainWin of the language file of that
// (file-system) name, in order; the built-in text for every key it lacks, and
// for all of them when the file or group is missing. Uses the calling thread's
// preference file.
std::vector<std::string> ReadLanguageTexts(const std::string& file_name,
                                           const std::vector<LanguageKey>& keys);

// A table of keyed texts as the language file of that (file-system) name
// gives them; every key it lacks, or all when it does not open, built in.
template <typename Texts>
Texts ReadKeyedTexts(const std::string& file_name) {
  std::vector<LanguageKey> keys;
  for (std::size_t i = 0; i < Texts::kCount; ++i) {
    const auto which = static_cast<typename Texts::Key>(i);
    keys.push_back({Texts::KeyOf(which), Texts::BuiltIn(which)});
  }
  const std::vector<std::string> read = ReadLanguageTexts(file_name, keys);
  Texts texts;
  for (std::size_t i = 0; i < Texts::kCount; ++i)
    texts.Set(static_cast<typename Texts::Key>(i), read[i]);
  return texts;
}

// The tray menu's texts before any language is applied.
TrayMenuTexts BuiltInTrayMenu();

// Fills LanguageBox with the languages of `folder` (sorted by name), then the
// built-in texts' entry (BuiltInLanguageEntry, unless a file of that name
// takes its place), and selects the one named `language_name` ("" is the
// built-in entry).
void ListLanguages(const std::string& folder, const std::string& language_name,
                   Controls& controls);

// The language box's entry for the built-in texts, named in their own language.
std::string BuiltInLanguageEntry();

// The language LanguageBox's selection stands for: its text, "" for the
// built-in entry, nothing when nothing is selected. Language files are looked
// for in the current directory.
std::optional<std::string> ChosenLanguage(const Controls& controls);

// Applies the language file of that (8-bit) name: rebuilds the tray menu's
// texts, sets the UiTexts, tooltips, button texts and box entries and the
// threshold-bar tooltips. The selections of the mode, language, effect, preset
// and pin boxes are kept.
void ApplyLanguage(const std::string& file_name, Controls& controls, UiTexts& texts,
                   TrayMenuTexts& tray_menu);

// The built-in (Russian) texts, as applying a missing language file sets them,
// without reading any file; returns the tray menu's.
TrayMenuTexts ApplyBuiltInTexts(Controls& controls, UiTexts& texts);

// The rich-text file of a help window: the first 7 characters of the language
// box's text, then the suffix ("_spravka.rtf", "_histori.rtf", "_avtori.rtf").
std::string HelpFileName(std::string_view language_box_text, std::string_view suffix);

}  // namespace lumiglow
