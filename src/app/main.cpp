/*
 * Program entry: parses the command line, answers help, version and list requests at once, then
 * settles the data folder and the terminal language before choosing between a headless run and the
 * window. The order matters: the single-instance check comes before any file is made, and a live
 * run prepares and locks its data folder before either kind of run starts. An offline render never
 * creates the folder and may read the shipped files instead. Exit code 2 means a usage or folder
 * problem and 1 a busy data folder, while a second copy that finds another running exits with 0.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/calibrate.h"
#include "app/core/command_line.h"
#include "app/core/data_folder_seed.h"
#include "app/core/input_choice.h"
#include "app/core/list_inputs.h"
#include "app/core/list_outputs.h"
#include "app/headless/headless_run.h"
#include "app/window/window_run.h"
#include "platform/folder_lock.h"
#include "platform/program_path.h"
#include "platform/single_instance.h"
#include "platform/x_display.h"
#include "settings/first_language.h"

namespace {

namespace fs = std::filesystem;

// Makes a path absolute and lexically normal, or returns the text unchanged on error. Example:
// "data/." from /home/u normalises to "/home/u/data/", and dropping its empty filename gives
// "/home/u/data". The root "/" is kept as it is.
std::string Absolute(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error).lexically_normal();
  if (error) return path;
  // "dir/." normalises to "dir/": drop the slash, the folder is named without it.
  if (!absolute.has_filename() && absolute != absolute.root_path())
    absolute = absolute.parent_path();
  return absolute.string();
}

// A live run makes the data folder and fills what it lacks.
bool PrepareDataFolder(const std::string& folder, const std::string& shipped) {
  std::error_code error;
  fs::create_directories(folder, error);
  // is_directory rejects a path that exists but is not a folder; with no error code set, the
  // message says "not a folder".
  if (error || !fs::is_directory(folder, error)) {
    lumiglow::SayOnTerminal("cannot use data folder '" + folder +
                            "': " + (error ? error.message() : std::string("not a folder")));
    return false;
  }
  // Seeding failures are reported but do not stop the run; each returned string names one file.
  for (const std::string& failure : lumiglow::SeedDataFolder(folder, shipped))
    lumiglow::SayOnTerminal("cannot copy " + failure);
  for (const std::string& failure : lumiglow::SeedFirstPreset(folder))
    lumiglow::SayOnTerminal("cannot write " + failure);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0] is skipped: the parser sees only the options.
  const std::vector<std::string> args(argv + 1, argv + argc);
  lumiglow::ParseResult parsed = lumiglow::ParseCommandLine(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "lumiglow: %s\n", lumiglow::UsageError(parsed.error).c_str());
    return 2;
  }
  lumiglow::ProgramOptions& options = parsed.options;
  if (options.help) {
    std::fputs(lumiglow::UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(lumiglow::VersionText().c_str(), stdout);
    return 0;
  }
  // Listing inputs needs neither the data folder nor the language, so it returns before they are
  // set up.
  if (options.list_inputs) return lumiglow::ListInputs();

  const bool data_dir_given = !options.data_dir.empty();
  if (!data_dir_given) {
    // Either variable may be unset, in which case getenv passes null.
    options.data_dir = lumiglow::UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (options.data_dir.empty()) {
      std::fprintf(stderr, "lumiglow: %s\n",
                   lumiglow::UsageError("neither HOME nor XDG_DATA_HOME names the user's "
                                        "data folder; choose one with --data-dir DIR")
                       .c_str());
      return 2;
    }
  }
  // Made absolute because a window run later changes the working directory into this folder.
  options.data_dir = Absolute(options.data_dir);
  const std::string shipped = lumiglow::ShippedFilesFolder(lumiglow::ProgramPath());
  // Standard error speaks the run's language from its first line.
  lumiglow::SetTerminalLanguage(lumiglow::TerminalLanguageOfFolder(options.data_dir, shipped));
  // Listing outputs and calibration return here, before the folder is created or locked.
  if (options.list_outputs) return lumiglow::ListOutputs(options.data_dir, options.ddp);
  if (options.calibrate) return lumiglow::RunCalibration(options);
  // The window opens a sound file later, from inside the data folder.
  std::string input_error;
  const auto input = lumiglow::ParseInputChoice(options.input, input_error);
  // Only a file input is a path; live source names and the demo keep their text.
  if (!options.input.empty() && input && input->kind == lumiglow::InputChoice::Kind::kFile)
    options.input = Absolute(options.input);

  // With --headless the X display is never probed.
  const bool window = !options.headless && lumiglow::XDisplayReachable();
  if (!options.headless) {
    // Only one copy runs, with or without its window; a second start ends
    // here, before it makes or touches any file.
    if (lumiglow::AcquireSingleInstance("Lumiglow") == lumiglow::InstanceGuard::kAnotherRuns)
      return 0;
    // Reaching here means the display could not be reached, and the run carries on headless.
    if (!window) lumiglow::SayOnTerminal("no X display, running without a window (as --headless)");
  }

  // An offline render neither prepares nor locks the folder.
  if (!options.offline) {
    if (!PrepareDataFolder(options.data_dir, shipped)) return 2;
    // One live run per data folder: a second would rewrite the first one's files.
    const lumiglow::FolderLock lock = lumiglow::LockDataFolder(options.data_dir);
    if (lock.state == lumiglow::FolderLock::State::kInUse) {
      // A holder of 0 means the lock could not name the process.
      lumiglow::SayOnTerminal("the data folder '" + options.data_dir + "' is in use by " +
                              (lock.holder ? "process " + std::to_string(lock.holder)
                                           : std::string("another process")) +
                              "; stop that run first");
      return 1;
    }
  } else if (!fs::is_directory(options.data_dir) && fs::is_directory(shipped)) {
    // A render creates nothing: without the folder it reads what a new one would get.
    options.data_dir = shipped;
    options.first_preset = true;
  }
  // Headless runs, including renders and the fallback without an X display, keep the current
  // working directory.
  if (!window) return lumiglow::RunHeadless(options);

  std::error_code error;
  // The window works relative to the data folder, which is why the folder and a file input were
  // made absolute above.
  fs::current_path(options.data_dir, error);
  if (error) {
    lumiglow::SayOnTerminal("cannot use data folder '" + options.data_dir +
                            "': " + error.message());
    return 2;
  }
  lumiglow::WindowOptions window_options;
  window_options.show = options.show;
  window_options.data_dir = options.data_dir;
  window_options.data_dir_given = data_dir_given;
  window_options.input = options.input;
  window_options.input_given = options.input_given;
  window_options.web = options.web;
  window_options.ddp = options.ddp;
  // Always true here: window is only set when not headless, and every non-headless start went
  // through AcquireSingleInstance above.
  window_options.single_instance_held = true;
  return lumiglow::RunWindow(argc, argv, window_options);
}
