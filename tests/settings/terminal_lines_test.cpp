// Standard error in one language a run: the diagnostics' Russian wording and
// the language a run on a data folder starts with.
#include "texts/terminal_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "scoped_env.h"
#include "settings/first_language.h"
#include "temp_folder.h"
#include "texts/terminal_russian.h"

namespace lumiglow {
namespace {

struct Worded {
  const char* english;
  const char* russian;
};

class RussianLineTest : public ::testing::TestWithParam<Worded> {};

TEST_P(RussianLineTest, WordsTheLineInRussian) {
  EXPECT_EQ(TerminalLine(GetParam().english, TerminalLanguage::kRussian), GetParam().russian);
  EXPECT_EQ(TerminalLine(GetParam().english, TerminalLanguage::kEnglish), GetParam().english);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RussianLineTest,
    ::testing::Values(
        // A system error in a hole is worded too; a path is kept as it is.
        Worded{"cannot write picture '/tmp/x.png': Permission denied",
               "не могу записать картинку '/tmp/x.png': доступ запрещён"},
        // A path holding the text that follows its hole.
        Worded{"cannot read sound file '/m/a': b.wav': No such file or directory",
               "не могу прочитать звуковой файл '/m/a': b.wav': нет такого файла или каталога"},
        // A line inside a line.
        Worded{"calibration failed: the microphone heard only 3 of the 8 clicks in step; nothing "
               "saved",
               "калибровка не удалась: микрофон услышал согласованно только 3 из 8 щелчков; "
               "ничего не сохранено"},
        Worded{"calibration failed: cannot play into the default output: Connection refused; "
               "nothing saved",
               "калибровка не удалась: не могу играть в выход по умолчанию: в соединении "
               "отказано; ничего не сохранено"},
        // The longer of two patterns that share a start.
        Worded{"GPIO output on gpiochip0, lines 0,1,2 (active low)",
               "выход GPIO на gpiochip0, линии 0,1,2 (активный низкий уровень)"},
        Worded{"GPIO output: gpiochip0 went away; trying again",
               "выход GPIO: gpiochip0 пропал; пробую снова"},
        // Lines nobody words: a keyed line already in Russian, an unknown one.
        Worded{"играю встроенную демонстрацию", "играю встроенную демонстрацию"},
        Worded{"something new happened", "something new happened"}));

// No pattern may hide a later one: each, its holes filled, comes out as its own Russian.
TEST(RussianPatternsTest, EveryPatternWordsItsOwnLine) {
  for (const TerminalPattern& pattern : kRussianPatterns) {
    std::string line = pattern.english, expected = pattern.russian;
    for (std::size_t at; (at = line.find("{}")) != std::string::npos;) line.replace(at, 2, "7");
    for (char k = '1'; k <= '9'; ++k)
      for (std::size_t at; (at = expected.find(std::string("{") + k + "}")) != std::string::npos;)
        expected.replace(at, 3, "7");
    EXPECT_EQ(TerminalLine(line, TerminalLanguage::kRussian), expected) << pattern.english;
  }
}

struct FolderCase {
  const char* name;
  const char* setting_dat;  // nullptr: no setting.dat
  bool english_lng;
  bool english_shipped;  // the program's own copy, which a start seeds the folder with
  const char* lang;
  TerminalLanguage expected;
};

class TerminalLanguageOfFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(TerminalLanguageOfFolderTest, FollowsTheLanguageTheRunWillSpeak) {
  const FolderCase& c = GetParam();
  testing::TempFolder folder, shipped;
  if (c.setting_dat) folder.Write("setting.dat", c.setting_dat);
  if (c.english_lng) folder.Write("English.lng", "[MainWin]\r\n");
  if (c.english_shipped) shipped.Write("English.lng", "[MainWin]\r\n");
  testing::ScopedEnv lc_all("LC_ALL", nullptr), lc_messages("LC_MESSAGES", nullptr),
      lang("LANG", c.lang);
  EXPECT_EQ(TerminalLanguageOfFolder(folder.Path().string(), shipped.Path().string()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalLanguageOfFolderTest,
    ::testing::Values(FolderCase{"EmptyLanguageIsBuiltIn", "Language = \r\n", true, true,
                                 "en_US.UTF-8", TerminalLanguage::kRussian},
                      FolderCase{"EnglishFile", "Language = English\r\n", true, true, "ru_RU.UTF-8",
                                 TerminalLanguage::kEnglish},
                      FolderCase{"FirstStartRussianLocale", nullptr, true, true, "ru_RU.UTF-8",
                                 TerminalLanguage::kRussian},
                      FolderCase{"FirstStartOtherLocale", nullptr, true, false, "de_DE.UTF-8",
                                 TerminalLanguage::kEnglish},
                      FolderCase{"FirstStartSeedsEnglishFile", nullptr, false, true, "en_US.UTF-8",
                                 TerminalLanguage::kEnglish},
                      FolderCase{"FirstStartWithoutEnglishFile", nullptr, false, false,
                                 "en_US.UTF-8", TerminalLanguage::kRussian}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalLanguageOfFolderTest, ANewFolderFollowsTheLocale) {
  testing::TempFolder folder;
  const std::string shipped = folder.Write("English.lng", "[MainWin]\r\n");
  const std::string data = (folder.Path() / "new").string();
  testing::ScopedEnv lc_all("LC_ALL", nullptr), lc_messages("LC_MESSAGES", nullptr);
  {
    testing::ScopedEnv lang("LANG", "ru_RU.UTF-8");
    EXPECT_EQ(TerminalLanguageOfFolder(data, folder.Path().string()), TerminalLanguage::kRussian);
  }
  testing::ScopedEnv lang("LANG", "C.UTF-8");
  EXPECT_EQ(TerminalLanguageOfFolder(data, folder.Path().string()), TerminalLanguage::kEnglish);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "new"));
}

}  // namespace
}  // namespace lumiglow
