// The program with its window: the single-instance guard, the application,
// the shell's start-up and the event loop.
#pragma once

#include <string>

namespace lumiglow {

class AppActions;

struct WindowOptions {
  bool show = false;                  // --show
  std::string data_dir;               // the data folder
  bool data_dir_given = false;        // --data-dir chose it: the autostart entry repeats it
  std::string input = "default";      // as --input: default, monitor, pulse:NAME, a file, demo
  bool single_instance_held = false;  // the caller has taken the single-instance lock
  bool input_given = false;           // --input was given: it holds over the INPUT key, unsaved
  std::string web;                    // --web [ADDRESS:]PORT; empty: setting.dat's WEB key
  std::string ddp;                    // --ddp HOST[:PORT]; empty: setting.dat's DDP key
};

// Returns the process exit code (0 also for a second instance).
int RunWindow(int argc, char** argv, const WindowOptions& options, AppActions* actions = nullptr);

}  // namespace lumiglow
