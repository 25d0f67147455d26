/*
 * Picks the language of a first start from the locale variables and from whether English.lng can
 * be found, and works out which language the terminal uses before any texts are applied.
 */
#include "settings/first_language.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "settings/languages.h"
#include "settings/pref_file.h"

namespace lumiglow {
namespace {

bool IsRussian(std::string_view locale) {
  if (!locale.starts_with("ru")) return false;
  // Accepts "ru" alone or followed by a territory, codeset or modifier, so "ru_RU.UTF-8" counts
  // but "rus" does not.
  return locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@';
}

}  // namespace

std::string FirstStartLanguage(const char* lc_all, const char* lc_messages, const char* lang,
                               bool english_available) {
  std::string_view locale;
  for (const char* value : {lc_all, lc_messages, lang}) {
    if (value && value[0] != '\0') {
      locale = value;
      break;
    }
  }
  // An empty result names the built-in texts; with no locale set at all, English is still taken
  // when it is available.
  if (IsRussian(locale) || !english_available) return {};
  return "English";
}

std::string FirstStartLanguage() {
  // Language files are opened by bare name in the current directory, the data folder.
  return FirstStartLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"),
                            access("English.lng", R_OK) == 0);
}

TerminalLanguage TerminalLanguageOfFolder(const std::string& data_dir,
                                          const std::string& shipped_dir) {
  namespace fs = std::filesystem;
  constexpr const char* kAbsent = "\n";  // no value holds a line break
  // The sentinel tells a missing Language key from an empty one, which names the built-in texts.
  std::string language = kAbsent;
  const fs::path folder(data_dir);
  if (OpenPrefFile((folder / "setting.dat").string())) language = ReadPrefText("Language", kAbsent);
  ClosePrefFile();
  if (language == kAbsent) {
    // A start seeds the folder with the program's English.lng where it lacks one.
    std::error_code error;
    const bool english = fs::exists(folder / "English.lng", error) ||
                         fs::exists(fs::path(shipped_dir) / "English.lng", error);
    language = FirstStartLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                  std::getenv("LANG"), english);
  }
  // For example, with only LANG=de_DE.UTF-8 set, no Language key and a shipped English.lng, the
  // result is "English" and so kEnglish.
  return language.empty() || language == BuiltInLanguageEntry() ? TerminalLanguage::kRussian
                                                                : TerminalLanguage::kEnglish;
}

}  // namespace lumiglow
