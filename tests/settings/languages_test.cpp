/*
 * Checks how a language file's [MainWin] texts reach the controls, the texts table and the tray
 * menu through ApplyLanguage. A missing file or key leaves or restores the built-in Windows-1251
 * texts, and the shipped English.lng covers every key that LanguageKeys lists. Language files are
 * only read. It also checks that ListLanguages fills the language box and selects the saved name,
 * and how HelpFileName builds a name. SettingsRig holds the three targets ApplyLanguage writes
 * into, and Ru turns the tests' UTF-8 literals into the program's 8-bit text for comparison.
 */
#include "settings/languages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "outputs/serial_link.h"
#include "settings/pref_file.h"
#include "settings/presets.h"
#include "settings_rig.h"
#include "temp_folder.h"
#include "texts/cp1251.h"

namespace lumiglow {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::SettingsRig;
using testing::TempFolder;
using testing::WriteFile;

std::string Ru(const char* utf8) {
  return Cp1251FromUtf8(utf8);
}

const fs::path kShippedEnglish = fs::path(LUMIGLOW_SOURCE_DIR) / "assets" / "English.lng";

void Apply(SettingsRig& rig, const std::string& file) {
  ApplyLanguage(file, rig.controls, rig.texts, rig.tray_menu);
}

// A few places of each kind, with the built-in texts they show.
void ExpectBuiltIn(SettingsRig& rig) {
  // These places cover the tray menu, the texts table, box items, tooltips and a button. A
  // language file that misses any of them shows here.
  EXPECT_EQ(rig.tray_menu.exit, Ru("Выход"));
  EXPECT_EQ(rig.tray_menu.help_menu, Ru("Справка"));
  EXPECT_EQ(rig.texts.Get(UiText::kEffectErrorTitle), Ru("Ошибка!"));
  EXPECT_EQ(rig.controls.ItemText(ctl::kModeBox, 0), Ru("Нету"));
  EXPECT_EQ(rig.controls.ItemText(ctl::kModeBox, 5), Ru("Уровень 2"));
  EXPECT_EQ(rig.controls.ItemText(ctl::PinBox(18), 0), Ru("Нету"));
  EXPECT_EQ(rig.controls.Tooltip(ctl::kSpeedBar), Ru("Скорость БО из файла"));
  EXPECT_EQ(rig.controls.Text(ctl::kInvertButton), Ru("Инверсия"));
  EXPECT_EQ(rig.controls.Tooltip(ctl::PinBox(1)),
            Ru("Канал (полоса частот), который показывает этот вывод USB-контроллера"));
  // The frequency and its unit are joined, and the unit is a text of its own, so under English.lng
  // the same kind of tooltip reads in Hz.
  EXPECT_EQ(rig.controls.Tooltip(ctl::ThresholdBar(18)), "10250 " + Ru("Гц"));
}

TEST(LanguagesTest, MissingFileGivesTheBuiltInTexts) {
  TempFolder folder{TempFolder::kEnter};
  SettingsRig rig;
  Apply(rig, ".lng");
  ExpectBuiltIn(rig);
  // Applying a missing file must create nothing in the folder.
  EXPECT_TRUE(fs::is_empty(folder.Path()));
}

// The built-in tray menu equals, field by field, what a missing file leaves in place.
TEST(LanguagesTest, BuiltInTrayMenuIsTheMenuOfAMissingFile) {
  TempFolder folder{TempFolder::kEnter};
  SettingsRig rig;
  Apply(rig, ".lng");
  const TrayMenuTexts built_in = BuiltInTrayMenu();
  EXPECT_EQ(built_in.restore, Ru("Развернуть"));
  EXPECT_EQ(built_in.restore, rig.tray_menu.restore);
  EXPECT_EQ(built_in.about, rig.tray_menu.about);
  EXPECT_EQ(built_in.lpt_scheme, rig.tray_menu.lpt_scheme);
}

// ac15 sets the first item of the mode box and of all 18 pin boxes. Other items, tooltips and the
// tray menu keep their built-in texts.
TEST(LanguagesTest, FileWithOnlyAc15ChangesTheNoneEntriesOnly) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile("Only.lng", "[MainWin]\r\nac15=Nix\r\n");
  SettingsRig rig;
  Apply(rig, "Only.lng");
  EXPECT_EQ(rig.controls.ItemText(ctl::kModeBox, 0), "Nix");
  for (int pin = 1; pin <= 18; ++pin) EXPECT_EQ(rig.controls.ItemText(ctl::PinBox(pin), 0), "Nix");
  EXPECT_EQ(rig.controls.ItemText(ctl::kModeBox, 1), Ru("Ручной"));
  EXPECT_EQ(rig.tray_menu.exit, Ru("Выход"));
  EXPECT_EQ(rig.controls.Tooltip(ctl::kModeBox), Ru("Режим"));
}

// A key before any group, or in another group, is ignored, although ac7 in [MainWin] sets the
// tray's exit entry.
TEST(LanguagesTest, KeysOutsideMainWinHaveNoEffect) {
  TempFolder folder{TempFolder::kEnter};
  WriteFile("Stray.lng", "ac7=Quit\r\n[Other]\r\nac7=Leave\r\n");
  SettingsRig rig;
  Apply(rig, "Stray.lng");
  ExpectBuiltIn(rig);
}

TEST(LanguagesTest, ShippedEnglishTranslatesEveryKey) {
  const auto bytes = ReadFile(kShippedEnglish);
  ASSERT_TRUE(bytes);
  EXPECT_FALSE(bytes->starts_with("\xEF\xBB\xBF"));  // plain 8-bit
  ASSERT_TRUE(OpenPrefFile(kShippedEnglish.string()));
  ASSERT_TRUE(SelectPrefGroup("MainWin"));
  std::set<std::string> keys;
  for (const LanguageKey& key : LanguageKeys()) {
    keys.insert(key.key);
    // No file text holds \x01, so getting this default back marks the key as absent.
    const std::string text = ReadPrefText(key.key, "\x01");
    EXPECT_NE(text, "\x01") << key.key << " is missing";
    EXPECT_FALSE(text.empty()) << key.key;
    // Only printable ASCII, 0x20 to 0x7E, is allowed in the English texts.
    for (const char c : text) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << key.key;
  }
  ClosePrefFile();
  // ac, ac1..ac21, ac34..ac59, ac90..ac96, ac70..ac80 but ac73, ac140, ac150, ac170..ac179
  EXPECT_EQ(keys.size(), 22u + 26u + 7u + 10u + 1u + 1u + 10u);
  // The same bytes after opening and reading show that the file was left as it was.
  EXPECT_EQ(ReadFile(kShippedEnglish), bytes);  // never written
}

TEST(LanguagesTest, SwitchingToALanguageWithoutAFileBringsBackTheBuiltInTexts) {
  TempFolder folder{TempFolder::kEnter};
  fs::copy_file(kShippedEnglish, "English.lng");
  SettingsRig rig;
  Apply(rig, "English.lng");
  EXPECT_EQ(rig.tray_menu.exit, "Exit");
  EXPECT_EQ(rig.controls.ItemText(ctl::kModeBox, 1), "Manual");
  EXPECT_EQ(rig.texts.Get(UiText::kFrequencyUnit), "Hz");
  EXPECT_EQ(rig.controls.Tooltip(ctl::ThresholdBar(1)), "13 Hz");
  // No Deutsch.lng exists, so applying it must undo the English texts instead of leaving them in
  // place.
  Apply(rig, "Deutsch.lng");
  ExpectBuiltIn(rig);
}

TEST(LanguagesTest, TheAbsentPortsMarkFollowsTheLanguage) {
  TempFolder folder{TempFolder::kEnter};
  fs::copy_file(kShippedEnglish, "English.lng");
  SettingsRig rig;
  // The box holds an empty entry, a present port and an absent one whose text carries the built-in
  // mark. Item 2, the absent port, is selected.
  for (const std::string& item : {std::string(), std::string("/dev/ttyS0"),
                                  AbsentPortItem("/dev/ttyUSB7", BuiltInAbsentMark())})
    rig.controls.AddItem(ctl::kComPortBox, item);
  rig.controls.SetState(ctl::kComPortBox, 2);
  Apply(rig, "English.lng");
  EXPECT_EQ(rig.controls.ItemText(ctl::kComPortBox, 1), "/dev/ttyS0");
  // The selected absent port takes English's mark, while the present port's text stays.
  EXPECT_EQ(rig.controls.Text(ctl::kComPortBox), AbsentPortItem("/dev/ttyUSB7", "absent"));
  Apply(rig, "Deutsch.lng");
  EXPECT_EQ(rig.controls.Text(ctl::kComPortBox),
            AbsentPortItem("/dev/ttyUSB7", BuiltInAbsentMark()));
}

TEST(LanguagesTest, CyrillicPlainFileIsAppliedByteForByteAndNeverWritten) {
  TempFolder folder{TempFolder::kEnter};
  // ac7 has spaces around the = sign, yet the text comes out without them.
  const std::string file =
      "[MainWin]\r\nac7 = " + Ru("Закрыть") + "\r\nac41=" + Ru("Наоборот") + "\r\n";
  const std::string name = Ru("Русский") + ".lng";
  // The program's names are Windows-1251, while the file system holds UTF-8. ApplyLanguage gets
  // the 8-bit name, and WriteFile and ReadFile get the converted one.
  WriteFile(Utf8FromCp1251(name), file);
  SettingsRig rig;
  Apply(rig, name);
  EXPECT_EQ(rig.tray_menu.exit, Ru("Закрыть"));
  EXPECT_EQ(rig.controls.Text(ctl::kInvertButton), Ru("Наоборот"));
  // The file's bytes are unchanged after applying.
  EXPECT_EQ(ReadFile(Utf8FromCp1251(name)), file);
}

TEST(LanguagesTest, ListingIsSortedAndSelectsTheSavedLanguage) {
  TempFolder folder{TempFolder::kEnter};
  // x.patt is not a language file and must not be listed. The files stay empty because listing
  // needs only their names.
  for (const char* name : {"Zulu.lng", "English.lng", "Русский.lng", "x.patt"}) WriteFile(name, "");
  Controls controls;
  ListLanguages(folder.Folder(), "English", controls);
  ASSERT_EQ(controls.ItemCount(ctl::kLanguageBox), 3);
  EXPECT_EQ(controls.ItemText(ctl::kLanguageBox, 0), "English");
  EXPECT_EQ(controls.ItemText(ctl::kLanguageBox, 1), "Zulu");
  // The name comes back in Windows-1251, converted from the file system's UTF-8 name.
  EXPECT_EQ(controls.ItemText(ctl::kLanguageBox, 2), Ru("Русский"));
  // The saved English is item 0, so state 0 selects it.
  EXPECT_EQ(controls.State(ctl::kLanguageBox), 0);
}

struct HelpCase {
  const char* language;
  const char* expected;
};

// Only the first seven characters of the name come before the suffix, so Deutsch2 becomes Deutsch.
// An empty name leaves the suffix alone.
TEST(LanguagesTest, HelpFileNamesUseTheFirstSevenCharacters) {
  for (const HelpCase c :
       {HelpCase{"", "_spravka.rtf"}, HelpCase{"Ru", "Ru_spravka.rtf"},
        HelpCase{"English", "English_spravka.rtf"}, HelpCase{"Deutsch2", "Deutsch_spravka.rtf"}})
    EXPECT_EQ(HelpFileName(c.language, "_spravka.rtf"), c.expected) << c.language;
}

}  // namespace
}  // namespace lumiglow
