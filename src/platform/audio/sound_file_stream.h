// A sound file as a stream of 22050 Hz mono samples: decoded and resampled a
// block at a time, so a file of any length (or a header claiming any length)
// costs the same small amount of memory.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/sample_stream.h"

namespace lumiglow {

// Only regular files (or links to them) are read. Nothing, with `error` set to
// one line, for anything else or a file libsndfile cannot read.
std::unique_ptr<SampleStream> OpenSoundFile(const std::string& path, std::string& error);
// The same over a descriptor open on a regular file; the stream owns it from
// here, on failure too.
std::unique_ptr<SampleStream> AdoptSoundFile(int fd, const std::string& name, std::string& error);

}  // namespace lumiglow
