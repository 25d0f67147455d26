// The three saves that write many keys of setting.dat in one opening. Each
// writes its keys in a fixed order; a missing setting.dat is created holding
// them in that order.
#pragma once

#include <string>

#include "settings/settings_context.h"

namespace lumiglow {

// The setting.dat steps of the two ways out (the core runs the steps around
// them). The tray's exit: OUT1..18, KEY_LED, LPT_LED, Preset, Language,
// Invert; neither the window position nor RS232 is written.
void WriteExitKeys(SettingsContext& context);
// The window's close: the same with X_form, Y_form and RS232. `rs232` is the
// port to keep (a port marked absent is saved as its port).
void WriteCloseKeys(SettingsContext& context, WindowPosition position, const std::string& rs232);

// A new language chosen (LanguageName already set): OUT1..18, KEY_LED, LPT_LED,
// X_form, Y_form, Preset, Language, Invert.
void SaveOnLanguageChange(SettingsContext& context, WindowPosition position);

}  // namespace lumiglow
