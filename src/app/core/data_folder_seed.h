// The data folder: $XDG_DATA_HOME/lumiglow by default. A data folder that
// lacks the shipped effect, language and help files gets them from the
// package's share folder, and a folder with no settings and no preset yet gets
// a first preset in which the lamps follow the music at once.
#pragma once

#include <string>
#include <vector>

#include "app/core/engine_startup.h"

namespace lumiglow {

// $XDG_DATA_HOME/lumiglow when that is an absolute path, else
// $HOME/.local/share/lumiglow; empty when neither is known. Either may be null.
std::string UserDataFolder(const char* xdg_data_home, const char* home);

// <prefix>/share/lumiglow for a program file <prefix>/bin/lumiglow (the build
// folder mirrors that layout: build/src/lumiglow and build/share/lumiglow).
std::string ShippedFilesFolder(const std::string& program_file);

// Copies effect.sdu, *.lng and *.rtf of `shipped` that `folder` lacks into it
// (creating it); a file already there, or a link of any kind, is never
// replaced or followed. Nothing happens when `shipped` is not a folder.
// Returns one text per file that could not be copied.
std::vector<std::string> SeedDataFolder(const std::string& folder, const std::string& shipped);

// The preset a first start begins with, and the file that names it: lamps
// that follow the music from the first cycle (the self-adjusting mode, and the
// first effect of effect.sdu while the music pauses).
inline constexpr const char* kFirstPresetName = "Music";
struct FirstPreset {
  static constexpr int kBright = 11, kStep = 40, kLevel = 35, kAgc = 35, kMode = 2, kEffect = 1,
                       kEffectDelay = 1;
};

// When `folder` holds neither setting.dat nor any preset: writes the preset
// kFirstPresetName (the self-adjusting mode, the first effect for the pauses)
// and a setting.dat that chooses it. Returns one text per file not written.
std::vector<std::string> SeedFirstPreset(const std::string& folder);

// A render of a folder that does not exist uses the first preset too: its mode,
// level, gain period and effect, for whichever of `values` the command line left.
void UseFirstPreset(StartValues& values);

}  // namespace lumiglow
