/*
 * Turns --input text into an InputChoice and back, and picks the input text a run uses from the
 * command line, the saved setting or the server's answer.
 */
#include "app/core/input_choice.h"

#include <string_view>

#include "settings/input_setting.h"

namespace lumiglow {

std::optional<InputChoice> ParseInputChoice(const std::string& text, std::string& error) {
  using Kind = InputChoice::Kind;
  static constexpr std::string_view kPulsePrefix = "pulse:";
  if (text == "default") return InputChoice{Kind::kDefaultSource, {}};
  if (text == "monitor") return InputChoice{Kind::kMonitor, {}};
  if (text == "demo") return InputChoice{Kind::kDemo, {}};
  // Only the prefix is stripped: "pulse:x" gives source "x", and a bare "pulse:" is refused.
  if (text.starts_with(kPulsePrefix)) {
    std::string name = text.substr(kPulsePrefix.size());
    if (name.empty()) {
      error = "--input pulse: needs a source name (see --list-inputs)";
      return std::nullopt;
    }
    return InputChoice{Kind::kPulseSource, std::move(name)};
  }
  // Any other text, an empty one included, becomes a file path.
  return InputChoice{Kind::kFile, text};
}

std::string InputChoiceText(const InputChoice& choice) {
  using Kind = InputChoice::Kind;
  switch (choice.kind) {
    case Kind::kDefaultSource:
      return "default";
    case Kind::kMonitor:
      return "monitor";
    case Kind::kPulseSource:
      return "pulse:" + choice.name;
    case Kind::kDemo:
      return "demo";
    case Kind::kFile:
      break;
  }
  // A file named like a keyword keeps its meaning as a file.
  std::string error;
  // Reading the name back shows whether it would be taken as a keyword or a source; a file named
  // "demo" or "pulse:x" comes out with "./" in front, which parses as a file.
  const auto read_back = ParseInputChoice(choice.name, error);
  return read_back && read_back->kind == Kind::kFile ? choice.name : "./" + choice.name;
}

std::string ChooseInput(const std::optional<std::string>& command_line,
                        const std::optional<std::string>& saved,
                        const std::optional<bool>& server_has_output) {
  if (command_line) return *command_line;
  if (saved) return *saved;
  // Neither given: true picks the monitor, while false or no answer falls back to the default
  // source.
  return server_has_output.value_or(false) ? "monitor" : "default";
}

std::string StartupInput(const std::optional<std::string>& command_line,
                         const std::string& settings_file) {
  if (command_line) return *command_line;
  return ReadInputSetting(settings_file).value_or(std::string());
}

}  // namespace lumiglow
