// The language of a first start, when setting.dat has no Language key at all:
// it follows the locale of the messages.
#pragma once

#include <string>

#include "texts/terminal_lines.h"

namespace lumiglow {

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides:
// a Russian locale ("ru", "ru_RU.UTF-8", ...) keeps the built-in texts (the
// empty name); any other, none included, takes "English" when
// `english_available` (English.lng is in the data folder), else the built-in texts.
std::string FirstStartLanguage(const char* lc_all, const char* lc_messages, const char* lang,
                               bool english_available);

// The same from this process's environment and the current directory.
std::string FirstStartLanguage();

// The language the terminal speaks from the start of a run on `data_dir`,
// before its texts are applied: the built-in texts (Russian) when
// setting.dat names them (an empty Language) or a first start would choose
// them; English for any language file. A folder lacking English.lng gets it
// from `shipped_dir` before the first start chooses.
TerminalLanguage TerminalLanguageOfFolder(const std::string& data_dir,
                                          const std::string& shipped_dir);

}  // namespace lumiglow
