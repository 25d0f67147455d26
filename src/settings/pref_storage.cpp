#include "settings/pref_storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>
#include <string_view>

#include "settings/read_descriptor.h"
#include "settings/write_target.h"

namespace lumiglow {
namespace {

bool WriteAll(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return true;
}

bool ReadAll(int fd, std::string& out) {
  struct stat st {};
  if (fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  return ReadDescriptor(fd, out);
}

// ".setting.dat.lumiglow-k3x9qa.tmp"
constexpr std::string_view kTempInfix = ".lumiglow-";
constexpr std::string_view kTempEnd = ".tmp";
constexpr std::size_t kSuffixLength = 6;
constexpr time_t kStaleSeconds = 60;

std::string RandomSuffix() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, sizeof kChars - 2);
  std::string s(kSuffixLength, ' ');
  for (char& c : s) c = kChars[pick(random)];
  return s;
}

// A hidden name that never ends in a listed extension, so a left-over file
// from a crash is not taken for a preset or a language.
int CreateTempBeside(const std::string& target, std::string& temp_path) {
  const std::size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path =
        folder + "." + base + std::string(kTempInfix) + RandomSuffix() + std::string(kTempEnd);
    const int fd = open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Temporary files of this target that a process killed while saving left
// behind. Only old ones go: a young one may belong to a save still under way.
void RemoveStaleTemps(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "./" : target.substr(0, slash + 1);
  const std::string prefix =
      "." + target.substr(slash == std::string::npos ? 0 : slash + 1) + std::string(kTempInfix);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + kSuffixLength + kTempEnd.size() ||
        !name.starts_with(prefix) || !name.ends_with(kTempEnd))
      continue;
    const std::string path = folder + std::string(name);
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > kStaleSeconds)
      unlink(path.c_str());
  }
  closedir(dir);
}

// Room for `size` bytes, so the write that follows cannot run out of space
// half-way. On a file system without reservations the write goes ahead; a
// failure there is mended by writing the old content back.
std::optional<SaveError> Reserve(int fd, off_t old_size, off_t size) {
  if (size <= old_size) return std::nullopt;
  if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0) return std::nullopt;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return SaveError::System(errno);
  const int error = posix_fallocate(fd, 0, size);
  if (error == 0 || error == EOPNOTSUPP || error == EINVAL) return std::nullopt;
  if (ftruncate(fd, old_size) != 0) {
    // The zeros it may have added stay; the old content before them is whole.
  }
  return SaveError::System(error);
}

std::optional<SaveError> WriteInPlace(int fd, std::string_view bytes) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return SaveError::System(errno);
  if (auto refusal = CheckOwnRegularFile(st)) return refusal;
  std::string old;
  if (!ReadAll(fd, old)) return SaveError::System(errno);
  const auto old_size = static_cast<off_t>(old.size());
  if (auto error = Reserve(fd, old_size, static_cast<off_t>(bytes.size()))) return error;
  if (!WriteAll(fd, bytes, 0) || ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
    const int error = errno;
    // The old content fitted before, in the blocks it still has.
    if (WriteAll(fd, old, 0) && ftruncate(fd, old_size) == 0) fsync(fd);
    return SaveError::System(error);
  }
  if (fsync(fd) != 0) return SaveError::System(errno);
  return std::nullopt;
}

std::optional<SaveError> RewriteInPlace(const WriteTarget& target, std::string_view bytes) {
  const int fd = open(target.path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return SaveError::System(errno);
  const std::optional<SaveError> error = WriteInPlace(fd, bytes);
  close(fd);
  return error;
}

// The errors of a new file beside the old that an in-place write can get round.
bool InPlaceMayHelp(int error) {
  return error == EACCES || error == EPERM || error == EBUSY || error == EXDEV;
}

std::optional<SaveError> ReplaceThroughNewFile(const WriteTarget& target, std::string_view bytes) {
  std::string temp_path;
  const int temp = CreateTempBeside(target.path, temp_path);
  if (temp < 0) {
    const int error = errno;
    // A folder that takes no new file can still hold a writable file.
    if (target.exists && InPlaceMayHelp(error)) return RewriteInPlace(target, bytes);
    return SaveError::System(error);
  }
  bool ok = WriteAll(temp, bytes, 0);
  if (ok && target.exists) {
    // Owner first: changing it clears set-id bits that the mode then restores.
    if (fchown(temp, target.st.st_uid, target.st.st_gid) != 0) {
      // The group may be one we are not in; the new file keeps ours.
    }
    ok = fchmod(temp, target.st.st_mode & 07777) == 0;
  }
  ok = ok && fsync(temp) == 0;
  int error = ok ? 0 : errno;
  if (close(temp) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temp_path.c_str());
    return SaveError::System(error);
  }
  if (rename(temp_path.c_str(), target.path.c_str()) != 0) {
    error = errno;
    unlink(temp_path.c_str());
    if (target.exists && InPlaceMayHelp(error)) return RewriteInPlace(target, bytes);
    return SaveError::System(error);
  }
  // The folder is not flushed: should the rename be lost in a power cut, the
  // old file is still whole.
  RemoveStaleTemps(target.path);
  return std::nullopt;
}

}  // namespace

std::optional<OpenedPrefFile> OpenPrefStorage(const std::string& path) {
  const WriteTarget target = FindWriteTarget(path);
  // Only regular files are opened, so a pipe or a device never sees an open.
  if (!target.exists || !S_ISREG(target.st.st_mode)) return std::nullopt;
  OpenedPrefFile file;
  file.write_block = target.refusal;
  if (!file.write_block) {
    file.fd = open(target.path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file.fd < 0) file.write_block = SaveError{SaveError::Kind::kWriteProtected};
  }
  if (file.fd < 0)
    file.fd = open(target.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (file.fd < 0) return std::nullopt;
  struct stat st {};
  if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || !ReadAll(file.fd, file.bytes)) {
    close(file.fd);
    return std::nullopt;
  }
  // Swapped since it was looked at: judged again as it is now.
  if (!file.write_block && (st.st_dev != target.st.st_dev || st.st_ino != target.st.st_ino))
    file.write_block = CheckOwnRegularFile(st);
  return file;
}

std::optional<SaveError> ReplacePrefStorage(const std::string& path, std::string_view bytes) {
  const WriteTarget target = FindWriteTarget(path);
  if (target.refusal) return target.refusal;
  if (target.exists) {
    // Write only what a read-write open allows (not root's way past the permissions).
    const int probe = open(target.path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) {
      return errno == EACCES ? SaveError{SaveError::Kind::kWriteProtected}
                             : SaveError::System(errno);
    }
    close(probe);
  }
  return ReplaceThroughNewFile(target, bytes);
}

}  // namespace lumiglow
