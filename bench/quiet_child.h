// Starts a program for a benchmark with its standard output and error on
// /dev/null, so its chatter does not mix into the figures.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lumiglow::bench {

// argv[0] is looked up on PATH. Returns the child's id, or -1.
pid_t SpawnQuiet(const std::vector<std::string>& argv);

}  // namespace lumiglow::bench
