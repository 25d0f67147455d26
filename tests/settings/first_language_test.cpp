/*
 * Checks how the language of a first start is chosen. FirstStartLanguage decides from the three
 * locale variables and whether English.lng exists. ReadEarlySettings asks the locale only when
 * setting.dat has no Language key. An empty result stands for the built-in texts.
 */
#include "settings/first_language.h"

#include <gtest/gtest.h>

#include "scoped_env.h"
#include "settings/pref_file.h"
#include "settings/settings_file.h"
#include "temp_folder.h"

namespace lumiglow {
namespace {

// Each case gives LC_ALL, LC_MESSAGES and LANG (null for unset) and whether English.lng exists.
// The first of the three, in that order, that is set and not empty decides.
TEST(FirstLanguageTest, TheLocaleOfTheMessagesDecides) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    bool english_file;
    const char* language;
  };
  // A Russian locale gives the empty name. That is ru alone or followed by _, . or @, and the code
  // must be exactly ru, as rup_RO shows. C, no locale and any other language give English, but
  // only when English.lng exists.
  const Case cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", true, "English"},
      {nullptr, nullptr, "ru_RU.UTF-8", true, ""},
      {nullptr, nullptr, "ru", true, ""},
      {nullptr, nullptr, "ru@petr1708", true, ""},
      {nullptr, nullptr, "rup_RO", true, "English"},  // Aromanian, not Russian
      {nullptr, "ru_UA.UTF-8", "en_GB.UTF-8", true, ""},
      {"en_US.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", true, "English"},
      {"", "", "ru_RU.KOI8-R", true, ""},  // empty ones do not count
      {nullptr, nullptr, nullptr, true, "English"},
      {"C", nullptr, "ru_RU.UTF-8", true, "English"},
      {nullptr, nullptr, "de_DE.UTF-8", true, "English"},
      {nullptr, nullptr, "de_DE.UTF-8", false, ""},  // no English.lng: the built-in texts
  };
  for (const Case& c : cases) {
    // An unset variable prints as -, so a failing case can be told apart.
    EXPECT_EQ(FirstStartLanguage(c.lc_all, c.lc_messages, c.lang, c.english_file), c.language)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

// Only a missing Language key is a first start; an empty one is the user's choice.
TEST(FirstLanguageTest, OnlyAMissingKeyAsksTheLocale) {
  struct Case {
    const char* settings;  // null: no setting.dat
    const char* language;
  };
  const Case cases[] = {
      {nullptr, "English"},
      {"Preset = Music\r\n", "English"},
      {"Language = \r\n", ""},
      {"Language = Deutsch\r\n", "Deutsch"},
  };
  // LC_ALL is set once for every case, so a choice left to the locale gives English.
  const testing::ScopedEnv locale("LC_ALL", "en_US.UTF-8");
  for (const Case& c : cases) {
    // A fresh folder per case keeps an earlier case's setting.dat away. English.lng is written so
    // that English is there to be chosen.
    testing::TempFolder folder{testing::TempFolder::kEnter};
    testing::WriteFile("English.lng", "[MainWin]\r\n");
    if (c.settings) testing::WriteFile("setting.dat", c.settings);
    CurrentFiles files;
    ReadEarlySettings(files);
    // An empty Language value stays empty instead of being replaced from the locale.
    EXPECT_EQ(files.LanguageName.Get(), c.language) << (c.settings ? c.settings : "(none)");
  }
}

}  // namespace
}  // namespace lumiglow
