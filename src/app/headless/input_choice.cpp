/*
 * Reads the --input text as a kind and a name, and picks the input a start-up uses. The keywords
 * default, monitor and demo and the pulse:NAME form are recognised; any other text is taken as a
 * sound file, unchecked. StartupInput prefers the command line, then the saved setting, and only
 * with neither asks the server whether it has an output.
 */
#include "app/headless/input_choice.h"

#include <string_view>

#include "platform/audio/pulse_inputs.h"
#include "settings/input_setting.h"

namespace lumiglow {

std::optional<InputChoice> ParseInputChoice(const std::string& text, std::string& error) {
  using Kind = InputChoice::Kind;
  static constexpr std::string_view kPulsePrefix = "pulse:";
  if (text == "default") return InputChoice{Kind::kDefaultSource, {}};
  if (text == "monitor") return InputChoice{Kind::kMonitor, {}};
  if (text == "demo") return InputChoice{Kind::kDemo, {}};
  if (text.starts_with(kPulsePrefix)) {
    std::string name = text.substr(kPulsePrefix.size());
    if (name.empty()) {
      error = "--input pulse: needs a source name (see --list-inputs)";
      return std::nullopt;
    }
    return InputChoice{Kind::kPulseSource, std::move(name)};
  }
  return InputChoice{Kind::kFile, text};
}

std::string ChooseInput(const std::optional<std::string>& command_line,
                        const std::optional<std::string>& saved,
                        const std::optional<bool>& server_has_output) {
  if (command_line) return *command_line;
  if (saved) return *saved;
  return server_has_output.value_or(false) ? "monitor" : "default";
}

std::string StartupInput(const std::optional<std::string>& command_line,
                         const std::string& settings_file) {
  if (command_line) return *command_line;
  const std::optional<std::string> saved = ReadInputSetting(settings_file);
  // An unanswered server question yields an empty optional, which value_or(false) turns into
  // "default".
  return ChooseInput(std::nullopt, saved, saved ? std::optional<bool>() : PulseServerHasOutput());
}

}  // namespace lumiglow
