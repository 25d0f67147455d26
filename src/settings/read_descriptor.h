// Reading an open file to its end, for the settings and the effect files.
#pragma once

#include <cstddef>
#include <limits>
#include <string>

namespace lumiglow {

// Appends what `fd` holds to `out`, retrying interrupted reads. True when the
// end was reached with `out` at most `limit` bytes long; it stops one block
// past the limit, so a file that is too large (or grew) is never read whole.
bool ReadDescriptor(int fd, std::string& out,
                    std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace lumiglow
