#include "settings/saving_sequences.h"

#include <optional>

#include "outputs/serial_link.h"
#include "settings/file_names.h"
#include "settings/languages.h"
#include "settings/pref_file.h"
#include "settings/presets.h"
#include "settings/settings_file.h"

namespace lumiglow {
namespace {

// The box's name; with nothing chosen in it (the name in setting.dat is not
// listed), the name as read, so one start from another folder does not lose
// it. A name that would leave the folder is not written back.
std::string NameToKeep(const std::string& box_text, const std::string& read_name) {
  if (!box_text.empty() || !IsNameInFolder(read_name)) return box_text;
  return read_name;
}

// The keys all three write, with the window position only where given.
void WriteCommonKeys(SettingsContext& context, std::optional<WindowPosition> position) {
  const Controls& controls = context.controls();
  OpenPrefFile(kSettingFile);
  SavePinMap(controls);
  WritePrefDecimal("KEY_LED", controls.State(ctl::kKeyboardButton));
  WritePrefDecimal("LPT_LED", controls.State(ctl::kLptButton));
  if (position) {
    WritePrefDecimal("X_form", position->x);
    WritePrefDecimal("Y_form", position->y);
  }
  WritePrefText("Preset",
                NameToKeep(controls.Text(ctl::kPresetBox), context.files.PresetName.Get()));
  // The built-in entry is written as the empty name; nothing chosen keeps the name as read.
  const std::optional<std::string> language = ChosenLanguage(controls);
  const std::string read_language = context.files.LanguageName.Get();
  WritePrefText("Language",
                language ? *language : (IsNameInFolder(read_language) ? read_language : ""));
  WritePrefDecimal("Invert", controls.State(ctl::kInvertButton));
}

}  // namespace

void WriteExitKeys(SettingsContext& context) {
  WriteCommonKeys(context, std::nullopt);
  ClosePrefFile();
}

void WriteCloseKeys(SettingsContext& context, WindowPosition position, const std::string& rs232) {
  WriteCommonKeys(context, position);
  WritePrefText("RS232", SerialPortOfItem(rs232));
  ClosePrefFile();
}

void SaveOnLanguageChange(SettingsContext& context, WindowPosition position) {
  WriteCommonKeys(context, position);
  ClosePrefFile();
}

}  // namespace lumiglow
