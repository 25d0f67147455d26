/*
 * Reads an effect file whole and keeps its split lines between calls. ReadEffectFile checks the
 * path with stat before opening it and checks the descriptor with fstat after opening it, so a
 * file swapped in between still has to pass the same test. The cache stores the name and the stat
 * of the last read, and rereads when either differs.
 */
#include "effects/effect_file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include "effects/effect_file.h"
#include "settings/read_descriptor.h"

namespace lumiglow {
namespace {

bool EffectFileStat(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_size >= 0 &&
         static_cast<std::size_t>(st.st_size) <= kMaxEffectFileBytes;
}

// A difference in device, inode, size, modification time or change time counts as a changed file.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

std::optional<EffectFileBytes> ReadEffectFile(const std::string& name) {
  const std::string& path = name;
  struct stat named {};
  // Looked at before the open: a device is never opened, not even without blocking.
  if (stat(path.c_str(), &named) != 0 || !EffectFileStat(named)) return std::nullopt;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  EffectFileBytes file;
  const bool ok = fstat(fd, &file.st) == 0 && EffectFileStat(file.st) &&
                  ReadDescriptor(fd, file.bytes, kMaxEffectFileBytes);
  close(fd);
  if (!ok) return std::nullopt;
  return file;
}

const std::vector<std::string_view>* EffectFileCache::Lines(const std::string& name) {
  struct stat now {};
  if (valid_ && name == name_ && stat(name.c_str(), &now) == 0 && SameFile(now, st_))
    return &lines_;
  // Cleared before the read, so a failed read leaves no stale lines, and the next call tries the
  // file again.
  valid_ = false;
  lines_.clear();
  std::optional<EffectFileBytes> file = ReadEffectFile(name);
  // Counted even when the read fails.
  ++reads_;
  if (!file) return nullptr;
  name_ = name;
  st_ = file->st;
  bytes_ = std::move(file->bytes);
  // lines_ views into bytes_, so bytes_ has to hold the new contents before the split and must
  // stay unchanged while lines_ is in use.
  lines_ = SplitEffectLines(bytes_);
  valid_ = true;
  return &lines_;
}

}  // namespace lumiglow
