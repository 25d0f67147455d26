#include "app/core/app_actions.h"

#include "settings/languages.h"

namespace lumiglow {

// Until the language files are read by the program, a language is the built-in texts.
TrayMenuTexts AppActions::ApplyLanguage(AppContext& app, const std::string&) {
  return ApplyBuiltInTexts(app.controls, app.ui_texts);
}

}  // namespace lumiglow
