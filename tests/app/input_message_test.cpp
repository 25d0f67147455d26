/*
 * Checks the status line that says what the program listens to. InputMessageLine gets an
 * OpenedInput for each kind, with and without `--offline` and a sound server, and must give the
 * expected English and Russian wording. English comes from the shipped language file and Russian
 * from the built-in texts. A second test opens English.lng and checks that every key of
 * kInputTextTable appears in it once and that none of them is also a window text key.
 */
#include "app/core/input_message.h"

#include <gtest/gtest.h>

#include <set>

#include "settings/languages.h"
#include "settings/pref_file.h"

namespace lumiglow {
namespace {

TEST(InputMessageTest, SaysWhatItListensToAndWhy) {
  struct Case {
    InputChoice::Kind kind;
    const char* name;
    bool offline;
    bool no_server;
    const char* english;
    const char* russian;
  };
  using K = InputChoice::Kind;
  const Case cases[] = {
      {K::kDefaultSource, "", false, false, "listening to the default input",
       "слушаю вход по умолчанию"},
      {K::kMonitor, "", false, false, "listening to what is playing", "слушаю то, что играет"},
      {K::kPulseSource, "mic.1", false, false, "listening to the source mic.1",
       "слушаю источник mic.1"},
      {K::kFile, "song.flac", false, false, "playing the file song.flac", "играю файл song.flac"},
      {K::kFile, "song.flac", true, false, "rendering the file song.flac",
       "обсчитываю файл song.flac"},
      {K::kDemo, "", false, false, "playing the built-in demo", "играю встроенную демонстрацию"},
      // No server: what is playing is chosen, and the demo stands in for it.
      {K::kMonitor, "", false, true, "playing the built-in demo (until a sound server answers)",
       "играю встроенную демонстрацию (пока не ответит звуковой сервер)"},
      {K::kDemo, "", true, false, "rendering the built-in demo",
       "обсчитываю встроенную демонстрацию"},
  };
  const auto english = ReadInputMessageTexts(LUMIGLOW_SOURCE_DIR "/assets/English.lng");
  // A file that cannot be opened leaves the built-in texts, and the table expects those to be
  // Russian.
  const auto russian = ReadInputMessageTexts("/nonexistent/Deutsch.lng");
  for (const Case& c : cases) {
    OpenedInput input;
    input.choice = {c.kind, c.name};
    input.offline = c.offline;
    // With no sound server a monitor choice reads as the demo plus the note, as the case table
    // shows.
    input.no_sound_server = c.no_server;
    EXPECT_EQ(InputMessageLine(input, english), c.english);
    EXPECT_EQ(InputMessageLine(input, russian), c.russian);
  }
}

TEST(InputMessageTest, ShippedEnglishHasEveryKeyOnce) {
  ASSERT_TRUE(OpenPrefFile(LUMIGLOW_SOURCE_DIR "/assets/English.lng"));
  ASSERT_TRUE(SelectPrefGroup("MainWin"));
  std::set<std::string> keys;
  for (const KeyedText& key : kInputTextTable) {
    // insert returns false for a key already in the set, so a key listed twice in the table fails
    // here.
    EXPECT_TRUE(keys.insert(key.key).second) << key.key;
    // The "\x01" default comes back only when the key is absent from the MainWin group.
    EXPECT_NE(ReadPrefText(key.key, "\x01"), "\x01") << key.key << " is missing";
  }
  ClosePrefFile();
  // No key of the window's texts is taken twice.
  for (const LanguageKey& key : LanguageKeys()) EXPECT_EQ(keys.count(key.key), 0u) << key.key;
}

}  // namespace
}  // namespace lumiglow
