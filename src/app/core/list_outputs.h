// `lumiglow --list-outputs`: the network outputs setting.dat in the data
// folder turns on (and a --ddp strip of the command line), one a line, so a
// user sees what the program will send where before starting it.
#pragma once

#include <string>

#include "settings/settings_file.h"

namespace lumiglow {

// "DMX: universe U from slot S (through olad)" or "DMX: off (DMX_UNIVERSE)",
// then "DDP: HOST[:PORT], N pixels" for each strip in key order or "DDP: off (DDP)",
// then "OUT_DELAY: N cycles". `ddp_for_run`: --ddp, shown in DDP's place.
std::string FormatOutputList(const ControlSettings& settings, const std::string& ddp_for_run);

// Reads setting.dat in `data_folder` (none there: the defaults) and prints the
// list to standard output; returns the exit code, 0.
int ListOutputs(const std::string& data_folder, const std::string& ddp_for_run);

}  // namespace lumiglow
