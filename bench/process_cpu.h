// What a benchmark reads of another process from /proc.
#pragma once

#include <sys/types.h>

namespace lumiglow::bench {

// User + system time of a whole process (all its threads), or of one of its
// threads, in seconds; -1 when it cannot be read.
double CpuSeconds(pid_t pid, pid_t thread = 0);

}  // namespace lumiglow::bench
