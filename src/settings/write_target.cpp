/*
 * Decides which file a save of a path may write by following symbolic links itself with lstat and
 * readlink, checking each link's owner. At the end of the chain, it checks that the file is the
 * user's own writable regular file. The result carries the final path, its stat and, when writing
 * is refused, the reason.
 */
#include "settings/write_target.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

namespace lumiglow {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows

std::string LinkTarget(const std::string& link) {
  char buffer[PATH_MAX];
  const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
  if (n <= 0 || n == static_cast<ssize_t>(sizeof buffer)) return {};
  std::string target(buffer, static_cast<std::size_t>(n));
  if (target.front() == '/') return target;
  const std::size_t slash = link.rfind('/');
  // A relative target is taken from the link's folder: link "data/a" to "x" gives "data/x", and
  // link "a" to "x" gives "x".
  return slash == std::string::npos ? target : link.substr(0, slash + 1) + target;
}

}  // namespace

std::optional<SaveError> CheckOwnRegularFile(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return SaveError{SaveError::Kind::kNotRegularFile};
  if (st.st_uid != geteuid()) return SaveError{SaveError::Kind::kOtherOwner};
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return SaveError{SaveError::Kind::kWriteProtected};
  return std::nullopt;
}

WriteTarget FindWriteTarget(const std::string& path) {
  WriteTarget target;
  target.path = path;
  for (int links = 0;; ++links) {
    if (lstat(target.path.c_str(), &target.st) != 0) {
      const int error = errno;
      if (error == ENOENT && links == 0) return target;  // a new file
      // A link to nothing: creating its target would write where the link says.
      target.refusal =
          error == ENOENT ? SaveError{SaveError::Kind::kNotRegularFile} : SaveError::System(error);
      return target;
    }
    if (!S_ISLNK(target.st.st_mode)) break;
    if (target.st.st_uid != geteuid()) {
      target.refusal = SaveError{SaveError::Kind::kOtherOwner};
      return target;
    }
    // Set beforehand because readlink reports no error when the target fills the buffer; a failing
    // readlink replaces it with its own errno.
    errno = ENAMETOOLONG;
    std::string next = LinkTarget(target.path);
    // The loop follows at most 40 links; a 41st link in the chain is refused as ELOOP.
    if (next.empty() || links == kMaxLinks) {
      target.refusal = SaveError::System(next.empty() ? errno : ELOOP);
      return target;
    }
    target.path = std::move(next);
  }
  target.exists = true;
  target.refusal = CheckOwnRegularFile(target.st);
  return target;
}

}  // namespace lumiglow
