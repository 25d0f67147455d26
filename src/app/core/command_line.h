// The command line:
//   lumiglow [--show] [--data-dir DIR] [--input SOURCE]        the window (in the tray)
//   lumiglow --headless [--input SOURCE] [--offline] [--cycles N] [--trace OUT.csv]
//            [--mode 0..5] [--level 0..60] [--agc 1..60] [--thresholds t1,...,t18] [--invert]
//            [--keyboard] [--effect N] [--data-dir DIR] [--plot OUT.png]
//   any of them: [--web [ADDRESS:]PORT] [--ddp HOST[:PORT]]
//   lumiglow --calibrate [--output SINK] [--microphone SOURCE] [--no-save] [--data-dir DIR]
//   lumiglow --list-inputs | --list-outputs | --help | --version
// SOURCE: default, monitor, pulse:NAME, a sound file, or demo. Options take
// their values as "--opt value" or "--opt=value".
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace lumiglow {

struct ProgramOptions {
  bool headless = false;
  bool help = false;
  bool version = false;
  bool list_inputs = false;
  bool list_outputs = false;  // --list-outputs: the network outputs setting.dat turns on
  // Empty: the program chooses (the INPUT key of setting.dat; else what is
  // playing, or the default input when the server has no output; the demo when
  // no server answers).
  std::string input;
  bool input_given = false;  // --input holds over the INPUT key of setting.dat, and is not saved
  bool offline = false;
  std::optional<long long> cycles;
  std::string trace_path;
  std::optional<int> mode;
  std::optional<int> level;
  std::optional<int> agc;
  std::optional<std::array<int, 18>> thresholds;
  bool invert = false;
  std::optional<int> effect;   // the entry of the effect box, as a preset would choose it
  bool keyboard = false;       // the keyboard lamps on, as KEY_LED = 1 does
  bool show = false;           // the window shows at start even when there is a tray
  std::string data_dir;        // settings, presets and languages together; empty: the user's folder
  bool user_data_dir = false;  // --user-data-dir: the user's folder, as without --data-dir
  std::string plot_path;       // --plot OUT.png: the picture of an offline render
  std::string web;             // --web [ADDRESS:]PORT: the web remote; empty: as setting.dat says
  std::string ddp;             // --ddp HOST[:PORT]: the DDP strip of this run; empty: DDP's
  bool verbose = false;        // --verbose: also what holds for every start (no hotkeys)
  bool calibrate = false;      // --calibrate: measure the speaker's delay and end
  std::string output;          // --output SINK: what --calibrate plays into; empty: the default
  std::string microphone;  // --microphone SOURCE: what --calibrate listens with; empty: the default
  bool no_save = false;    // --no-save: --calibrate only prints
  // Not an option: a render of a data folder that does not exist reads the
  // shipped files and plays the first preset, as a first start would.
  bool first_preset = false;

  bool operator==(const ProgramOptions&) const = default;
};

struct ParseResult {
  ProgramOptions options;
  std::string error;  // empty when the command line is good
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);

// The one line a bad command line prints (without "lumiglow: " and the line break).
std::string UsageError(const std::string& error);

// --help: every option in a sentence, the hotkeys, the data folder, the files
// and the exit codes.
std::string UsageText();

// The long name of every option (without "--"), in the order --help lists them.
std::vector<std::string> OptionNames();

// --version: "lumiglow X.Y.Z".
std::string VersionText();

}  // namespace lumiglow
