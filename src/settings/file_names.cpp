/*
 * Converts between the program's 8-bit names and UTF-8 file-system names, and lists a folder's
 * files of one extension, keeping only names that survive the round trip.
 */
#include "settings/file_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "texts/cp1251.h"

namespace lumiglow {

bool IsNameInFolder(std::string_view name) {
  // The two-character view puts NUL in the search set; a plain literal would end at it.
  return name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string FileSystemName(std::string_view name) {
  return Utf8FromCp1251(name);
}

std::vector<std::string> ListFolder(const std::string& folder, std::string_view extension) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return names;
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  while (const dirent* entry = readdir(dir)) {
    const std::string fs_name = entry->d_name;
    if (fs_name.size() < extension.size() || !fs_name.ends_with(extension)) continue;
    if (fs_name.find_first_of("\r\n") != std::string::npos) continue;
    struct stat st {};
    if (stat((prefix + fs_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string name = Cp1251FromUtf8(fs_name);
    // A name that does not convert back to the same bytes has no 8-bit spelling, so it is skipped.
    if (FileSystemName(name) != fs_name) continue;
    names.push_back(std::move(name));
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace lumiglow
