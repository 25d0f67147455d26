// The program without a window: the engine fed from the recording input, a
// sound file or the demo clip, offline as fast as it goes or live with the
// worker thread's 50 ms pause, showing the lamps on the terminal.
#pragma once

#include "app/core/command_line.h"

namespace lumiglow {

// Every end leaves through the close path (settings saved): the last cycle, a
// stop signal (SIGINT, SIGTERM, SIGHUP), or a reader of the lamps or the trace
// that went away. Returns the process exit code: 0 for those, 1 when the trace
// or the lamps could not be written (one line on standard error says why), 2
// for a bad input or trace file, before anything ran.
int RunHeadless(const ProgramOptions& options);

}  // namespace lumiglow
