// A fresh folder under /tmp for one test, removed with everything in it at the
// end. Made with kEnter it is also the current directory while it lives (the
// data files are opened by bare name), and the old one comes back afterwards.
// Beside it, the small readers and writers of whole files the tests share.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

namespace lumiglow::testing {

class TempFolder {
 public:
  enum Entering { kStayOutside, kEnter };

  explicit TempFolder(Entering entering = kStayOutside) {
    std::string pattern = "/tmp/lumiglow-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
    if (entering == kEnter) {
      previous_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~TempFolder() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    if (previous_) fs::current_path(*previous_, ignored);
    // Write-protected folders inside must not stop the clean-up.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder with its trailing '/', as the listings take it.
  std::string Folder() const { return path_.string() + "/"; }
  // Writes `bytes` to the file `name` in the folder and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return file.string();
  }

 private:
  std::filesystem::path path_;
  std::optional<std::filesystem::path> previous_;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The file's bytes, or nothing when it does not exist.
inline std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file's bytes, empty when it does not exist.
inline std::string ReadText(const std::filesystem::path& path) {
  return ReadFile(path).value_or(std::string());
}

}  // namespace lumiglow::testing
