// Saves that cannot be made as usual: the new file cannot replace the old
// (a bind-mounted settings file), or the disk is full. The old file stays
// byte for byte, or the new content is there whole; a failed save says so in
// one line naming the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "mount_namespace.h"
#include "settings/pref_file.h"
#include "settings/save_report.h"
#include "temp_folder.h"

namespace lumiglow::reliability {
namespace {

namespace fs = std::filesystem;

// Not in the form a save writes, so any rewrite would show.
const std::string kOld = "a=1\nb =  2\n;note\n[group\nc=3\n";

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Takes every free byte of the file system holding `folder`.
void Fill(const fs::path& folder) {
  const int fd = open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::vector<char> block(4096, 'x');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  close(fd);
}

// More than the pages the old file holds, so the save needs new space.
void SaveManyKeys(const fs::path& file) {
  OpenPrefFile(file.string());
  for (int i = 0; i < 300; ++i) WritePrefText("key" + std::to_string(i), std::string(40, 'v'));
  ClosePrefFile();
}

struct SaveCase {
  const char* name;
  bool bind_mounted;  // the rename fails with EBUSY: the save goes in place
  bool disk_full;
};

const SaveCase kSaveCases[] = {
    {"new file beside the old, disk full", false, true},
    {"in place after the rename failed, disk full", true, true},
    {"in place after the rename failed, room enough", true, false},
    {"new file beside the old, room enough", false, false},
};

// The settings file lives in `data` on a roomy tmpfs; when bind-mounted, its
// content lives on a second, small tmpfs, which is the one that fills up.
std::string RunCase(const SaveCase& c, const fs::path& base) {
  const fs::path data = base / "data", small = base / "small";
  fs::create_directories(data);
  fs::create_directories(small);
  if (!MountTmpfs(data.string(), c.bind_mounted ? 1024 : 128)) return "no tmpfs";
  fs::path content = data / "setting.dat";
  Write(content, kOld);
  if (c.bind_mounted) {
    if (!MountTmpfs(small.string(), 128)) return "no second tmpfs";
    content = small / "real.dat";
    Write(content, kOld);
    if (mount(content.c_str(), (data / "setting.dat").c_str(), nullptr, MS_BIND, nullptr) != 0)
      return "no bind mount";
  }
  if (c.disk_full) Fill(c.bind_mounted ? small : data);

  std::vector<std::string> lines;
  SetSaveFailureListener([&](const std::string& line) { lines.push_back(line); });
  SaveManyKeys(data / "setting.dat");
  SetSaveFailureListener({});

  std::string report;
  const std::string now = Read(content);
  if (c.disk_full) {
    if (now != kOld) report += "the old file changed: " + now.substr(0, 80) + "\n";
    if (lines.size() != 1 || lines[0].find((data / "setting.dat").string()) == std::string::npos)
      report += "not one line naming the file (" + std::to_string(lines.size()) + ")\n";
  } else {
    if (now.find("key299 = ") == std::string::npos || now.find("a = 1") == std::string::npos)
      report += "the new content is not there whole\n";
    if (!lines.empty()) report += "a line for a save that worked: " + lines[0] + "\n";
  }
  for (const auto& entry : fs::directory_iterator(data))
    if (entry.path().filename().string().ends_with(".tmp")) report += "a temporary file was left\n";
  return report;
}

TEST(SaveFailureTest, TheOldFileStaysWholeOrTheNewOneIsThereWhole) {
  for (const SaveCase& c : kSaveCases) {
    SCOPED_TRACE(c.name);
    const testing::TempFolder folder;
    const IsolatedResult result = InMountNamespace([&] { return RunCase(c, folder.Path()); });
    if (!result.skip.empty()) GTEST_SKIP() << result.skip;
    EXPECT_EQ(result.report, "");
  }
}

}  // namespace
}  // namespace lumiglow::reliability
