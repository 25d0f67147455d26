/*
 * Reads and writes the INPUT key of the settings file, accepting only values that name a source.
 */
#include "settings/input_setting.h"

#include "settings/pref_file.h"
#include "settings/settings_file.h"

namespace lumiglow {

bool IsSourceChoice(std::string_view text) {
  static constexpr std::string_view kPulse = "pulse:";
  // "pulse:" with nothing after it is rejected, so a bare prefix never reaches the caller.
  return text == "default" || text == "monitor" ||
         (text.starts_with(kPulse) && text.size() > kPulse.size());
}

std::optional<std::string> ReadInputSetting(const std::string& settings_file) {
  std::optional<std::string> choice;
  if (OpenPrefFile(settings_file)) {
    std::string text = ReadPrefText(kInputKey, "");
    if (IsSourceChoice(text)) choice = std::move(text);
  }
  // Closed whether or not the file opened.
  ClosePrefFile();
  return choice;
}

void SaveInputSetting(const std::string& choice) {
  OpenPrefFile(kSettingFile);
  WritePrefText(kInputKey, choice);
  ClosePrefFile();
}

}  // namespace lumiglow
