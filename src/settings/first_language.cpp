#include "settings/first_language.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace lumiglow {
namespace {

bool IsRussian(std::string_view locale) {
  if (!locale.starts_with("ru")) return false;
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
  if (IsRussian(locale) || !english_available) return {};
  return "English";
}

std::string FirstStartLanguage() {
  // Language files are opened by bare name in the current directory, the data folder.
  return FirstStartLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                            std::getenv("LANG"), access("English.lng", R_OK) == 0);
}

}  // namespace lumiglow
