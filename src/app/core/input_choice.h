// What `--input` names: the server's default source, the monitor of the default
// output, a named source ("pulse:NAME"), the built-in demo, or a sound file.
#pragma once

#include <optional>
#include <string>

namespace lumiglow {

struct InputChoice {
  enum class Kind { kDefaultSource, kMonitor, kPulseSource, kDemo, kFile };
  Kind kind = Kind::kDefaultSource;
  std::string name;  // the source's name or the file's path
  bool IsLive() const { return kind != Kind::kDemo && kind != Kind::kFile; }
};

// Returns nothing, with `error` set, for a "pulse:" that names no source. Any
// other text that is not a keyword is a file path (write "./default" for a file
// of that name).
std::optional<InputChoice> ParseInputChoice(const std::string& text, std::string& error);
// The text that ParseInputChoice reads back as `choice`.
std::string InputChoiceText(const InputChoice& choice);

// What a run listens to: the --input text when given (it holds for this run
// only); else the INPUT key of setting.dat; else what is playing (the monitor
// of the output) when the sound server has an output, and the default input
// when it has none or does not answer.
std::string ChooseInput(const std::optional<std::string>& command_line,
                        const std::optional<std::string>& saved,
                        const std::optional<bool>& server_has_output);

// The --input text, else the INPUT key of `settings_file`, else empty: the
// input's opening then asks the server (OpenInput).
std::string StartupInput(const std::optional<std::string>& command_line,
                         const std::string& settings_file);

}  // namespace lumiglow
