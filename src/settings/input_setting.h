// The INPUT key of setting.dat: the sound the user chose in the window's source
// box, "default", "monitor" or "pulse:NAME". It is written the moment the user
// chooses, and only then; a start with --input leaves it as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumiglow {

inline constexpr char kInputKey[] = "INPUT";

// "default", "monitor" or "pulse:" with a name.
bool IsSourceChoice(std::string_view text);

// The choice saved in `settings_file`, when it holds one that names a source.
std::optional<std::string> ReadInputSetting(const std::string& settings_file);
// Writes INPUT into setting.dat of the current folder.
void SaveInputSetting(const std::string& choice);

}  // namespace lumiglow
