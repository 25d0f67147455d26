/*
 * Fills the user's data folder on first use. UserDataFolder finds the folder from XDG_DATA_HOME or
 * HOME, and ShippedFilesFolder finds the package's share folder next to the program's bin folder.
 * SeedDataFolder copies the effect, language and help files the folder lacks, and SeedFirstPreset
 * writes a first preset plus a setting.dat that chooses it when the folder has neither. Every file
 * write goes through WriteNewFile, which only creates new names, so nothing already in the folder
 * is changed. Problems come back as one text per file rather than stopping the seeding.
 */
#include "app/core/data_folder_seed.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace lumiglow {
namespace {

namespace fs = std::filesystem;

// effect.sdu is matched by its full name, language and help files only by extension: "de.lng" and
// "guide.rtf" qualify, "other.sdu" does not.
bool IsShippedFile(const fs::path& file) {
  const std::string ext = file.extension().string();
  return file.filename() == "effect.sdu" || ext == ".lng" || ext == ".rtf";
}

// Creates `path` with `bytes`; never replaces anything and never follows a
// link, so a name that is taken (even by a dangling link) stays as it is.
// Empty when written or already there, else why not.
std::string WriteNewFile(const fs::path& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  // With O_CREAT, O_EXCL fails with EEXIST for any existing name, even a dangling link, and that
  // counts as done.
  if (fd < 0) return errno == EEXIST ? std::string() : path.string() + ": " + std::strerror(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // A write cut by a signal is retried; a zero-byte write or any other error ends the loop with
    // `done` short of the size.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Kept before close can change errno; a zero here (the loop ended on a zero-byte write) is
  // reported as EIO below.
  const int saved_errno = errno;
  const bool closed = close(fd) == 0;
  if (done == bytes.size() && closed) return {};
  // A cut copy would pass for the user's own file on the next start.
  unlink(path.c_str());
  return path.string() + ": " + std::strerror(saved_errno ? saved_errno : EIO);
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// For example, XDG_DATA_HOME "/x" gives "/x/lumiglow", while "rel" with HOME "/h" gives
// "/h/.local/share/lumiglow".
std::string UserDataFolder(const char* xdg_data_home, const char* home) {
  // The XDG rules ignore a relative XDG_DATA_HOME.
  if (xdg_data_home && xdg_data_home[0] == '/') return std::string(xdg_data_home) + "/lumiglow";
  if (home && home[0] != '\0') return std::string(home) + "/.local/share/lumiglow";
  return {};
}

std::string ShippedFilesFolder(const std::string& program_file) {
  // "/usr/bin/lumiglow" gives "/usr/bin", then "/usr", then "/usr/share/lumiglow"; a bare
  // "lumiglow" gives the relative "share/lumiglow".
  const fs::path bin = fs::path(program_file).parent_path();
  return (bin.parent_path() / "share" / "lumiglow").string();
}

std::vector<std::string> SeedDataFolder(const std::string& folder, const std::string& shipped) {
  std::vector<std::string> failures;
  std::error_code error;
  if (!fs::is_directory(shipped, error)) return failures;
  // If the folder cannot be made, each WriteNewFile below reports its own file instead.
  fs::create_directories(folder, error);
  for (const fs::directory_entry& entry : fs::directory_iterator(shipped, error)) {
    if (!entry.is_regular_file(error) || !IsShippedFile(entry.path())) continue;
    const fs::path target = fs::path(folder) / entry.path().filename();
    // symlink_status does not follow links, so any entry of that name, a link included, is left
    // alone.
    if (fs::symlink_status(target, error).type() != fs::file_type::not_found) continue;
    std::string failure = WriteNewFile(target, ReadAll(entry.path()));
    if (!failure.empty()) failures.push_back(std::move(failure));
  }
  return failures;
}

std::vector<std::string> SeedFirstPreset(const std::string& folder) {
  std::vector<std::string> failures;
  std::error_code error;
  const fs::path dir(folder);
  // A setting.dat of any kind, even a link, means the folder is already set up.
  if (fs::symlink_status(dir / "setting.dat", error).type() != fs::file_type::not_found)
    return failures;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error))
    if (entry.path().filename().string().ends_with(".patt")) return failures;  // ".patt" too
  // A folder that cannot be listed, or one that does not exist, gets nothing.
  if (error) return failures;
  const std::string name = kFirstPresetName;
  using P = FirstPreset;
  // line("Bright", 11) gives "Bright = 11\r\n"; every line ends in CR LF.
  const auto line = [](const char* key, int value) {
    return std::string(key) + " = " + std::to_string(value) + "\r\n";
  };
  const std::string preset = line("Bright", P::kBright) + line("Step", P::kStep) +
                             line("Level", P::kLevel) + line("ARU", P::kAgc) +
                             line("EFFECT CMU", P::kMode) + line("EFFECT SDU", P::kEffect) +
                             "EFFECT FILE = effect.sdu\r\n" + line("EFFECT DELAY", P::kEffectDelay);
  // Each file is tried on its own, so a failed preset still lets setting.dat ("Preset = Music") be
  // written, and the other way round.
  for (const auto& [file, bytes] : {std::pair{dir / (name + ".patt"), preset},
                                    std::pair{dir / "setting.dat", "Preset = " + name + "\r\n"}}) {
    std::string failure = WriteNewFile(file, bytes);
    if (!failure.empty()) failures.push_back(std::move(failure));
  }
  return failures;
}

void UseFirstPreset(StartValues& values) {
  // Only fields that test false are filled; Bright, Step and the effect delay of the preset are
  // not applied here.
  if (!values.light_mode) values.light_mode = FirstPreset::kMode;
  if (!values.level) values.level = FirstPreset::kLevel;
  if (!values.agc) values.agc = FirstPreset::kAgc;
  if (!values.effect) values.effect = FirstPreset::kEffect;
}

}  // namespace lumiglow
