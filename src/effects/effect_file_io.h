// Reading an effect file. Only a regular file of at most kMaxEffectFileBytes
// is read, and it is opened without blocking, so a named pipe or a device in
// its place can neither hang nor flood the program.
//
// The random choice reloads an effect every few seconds from the worker: the
// file is kept, split into lines, and read again only when a stat shows that
// it changed, so a reload costs one stat, never a read of the whole file.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumiglow {

inline constexpr std::size_t kMaxEffectFileBytes = std::size_t{4} << 20;

// The bytes of the file `name` (a bare name opens in the current directory; the
// dialog may give a full path), and what fstat said
// of it; nothing when it cannot be read whole or is not an effect file.
struct EffectFileBytes {
  std::string bytes;
  struct stat st {};
};
std::optional<EffectFileBytes> ReadEffectFile(const std::string& name);

// Not thread-safe: the effects lock guards it.
class EffectFileCache {
 public:
  EffectFileCache() = default;
  EffectFileCache(const EffectFileCache&) = delete;
  EffectFileCache& operator=(const EffectFileCache&) = delete;

  // The lines of the file `name`, read again when it changed; nullptr when it
  // cannot be read. Valid until the next call.
  const std::vector<std::string_view>* Lines(const std::string& name);
  // How many times the file was read (for tests).
  int Reads() const { return reads_; }

 private:
  bool valid_ = false;
  std::string name_;
  struct stat st_ {};
  std::string bytes_;
  std::vector<std::string_view> lines_;  // into bytes_
  int reads_ = 0;
};

}  // namespace lumiglow
