// Sound files that lie about their length, and inputs that are no sound file
// at all: the program reads what is really there in bounded memory, or refuses
// at once with one line, and never crashes or waits.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "headless_process.h"
#include "platform/audio/sound_file_stream.h"
#include "reliability_files.h"
#include "temp_folder.h"

namespace lumiglow::reliability {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kClaim36 = (std::uint64_t{1} << 36) - 1;  // the most 36 bits hold
constexpr std::uint64_t kClaim31 = std::uint64_t{1} << 31;

// FLAC keeps the frame count in the 36 bits after the STREAMINFO's sample
// format; the byte before the last four also holds the low bits of the sample
// size (15 for 16-bit samples, hence the 0xF0).
bool ClaimFlacFrames(const fs::path& file, std::uint64_t frames) {
  constexpr std::uintmax_t kStreamInfo = 8;  // after "fLaC" and the block header
  return PatchBytes(file, kStreamInfo + 13,
                    std::string(1, static_cast<char>(0xF0 | ((frames >> 32) & 0x0F))) +
                        BigEndian(frames & 0xFFFFFFFF, 4));
}

struct LyingFile {
  const char* name;
  int format;
  std::function<bool(const fs::path&)> lie;
  int cycles;  // of the 1 s tone that is really there
};

const LyingFile kLyingFiles[] = {
    {"FlacClaims2To36Frames", SF_FORMAT_FLAC,
     [](const fs::path& f) { return ClaimFlacFrames(f, kClaim36); }, 20},
    {"FlacClaims2To31Frames", SF_FORMAT_FLAC,
     [](const fs::path& f) { return ClaimFlacFrames(f, kClaim31); }, 20},
    {"WavDataChunkClaims4GB", SF_FORMAT_WAV,
     [](const fs::path& f) {
       const long long data = FindTag(f, "data");
       return data > 0 && PatchBytes(f, data + 4, LittleEndian(0xFFFFFFFFu, 4));
     },
     20},
    {"Rf64Claims2To36Frames", SF_FORMAT_RF64,
     [](const fs::path& f) {
       const long long ds64 = FindTag(f, "ds64");  // riff size, data size, frame count
       return ds64 > 0 && PatchBytes(f, ds64 + 16, LittleEndian(kClaim36 * 4, 8) +
                                                        LittleEndian(kClaim36, 8));
     },
     20},
    {"FlacCutInHalf", SF_FORMAT_FLAC,
     [](const fs::path& f) {
       std::error_code error;
       fs::resize_file(f, fs::file_size(f) / 2, error);
       return !error;
     },
     -1},
};

std::ostream& operator<<(std::ostream& out, const LyingFile& c) { return out << c.name; }

class LyingHeaderTest : public ::testing::TestWithParam<LyingFile> {
 protected:
  testing::TempFolder folder_;
};

TEST_P(LyingHeaderTest, RendersWhatIsThereInBoundedMemory) {
  const LyingFile& c = GetParam();
  const fs::path sound = folder_.Path() / "lying.snd";
  ASSERT_TRUE(WriteStereoTone(sound, c.format, 1.0));
  ASSERT_TRUE(c.lie(sound));

  HeadlessProcess program({"--headless", "--offline", "--input", "lying.snd", "--trace", "t.csv",
                           "--data-dir", "data"},
                          folder_.Path());
  const HeadlessEnd end = program.Wait();
  ASSERT_FALSE(end.hung);
  ASSERT_EQ(end.exit_code, 0) << "signal " << end.signal << ": " << end.stderr_text;
  const std::string trace = ReadWholeFile(folder_.Path() / "t.csv");
  const auto rows = std::count(trace.begin(), trace.end(), '\n') - 1;
  if (c.cycles > 0) {
    EXPECT_EQ(rows, c.cycles);
  } else {
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, 20);
  }
  // Whole-file decoding took 8.4 GB for the 2^31 claim; a block at a time
  // needs a few megabytes (the limit leaves room for the sanitizers).
  EXPECT_LT(end.peak_rss_kb, 400 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Headers, LyingHeaderTest, ::testing::ValuesIn(kLyingFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The samples of a file do not depend on how many are asked for at a time.
class ReadSizeTest : public ::testing::TestWithParam<std::size_t> {};

std::vector<float> ReadAll(SampleStream& stream, std::size_t at_a_time) {
  std::vector<float> all, block(at_a_time);
  while (const std::size_t n = stream.Read(block.data(), at_a_time))
    all.insert(all.end(), block.begin(), block.begin() + static_cast<long>(n));
  return all;
}

TEST_P(ReadSizeTest, SameSamplesWhateverTheBlockAndAfterRewind) {
  testing::TempFolder folder;
  const fs::path sound = folder.Path() / "tone.flac";
  ASSERT_TRUE(WriteStereoTone(sound, SF_FORMAT_FLAC, 0.5));
  std::string error;
  auto reference = OpenSoundFile(sound.string(), error);
  auto stream = OpenSoundFile(sound.string(), error);
  ASSERT_TRUE(reference && stream) << error;

  const std::vector<float> expected = ReadAll(*reference, 100000);
  EXPECT_EQ(expected.size(), 11025u);  // half a second at 22050 Hz
  EXPECT_EQ(ReadAll(*stream, GetParam()), expected);
  ASSERT_TRUE(stream->Rewind());
  EXPECT_EQ(ReadAll(*stream, GetParam()), expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadSizeTest, ::testing::Values(1, 7, 1102, 4096, 5000));

// Paths --input must refuse at once, and the ones it must play.
struct InputCase {
  const char* name;
  std::function<std::string(const fs::path&)> make;  // returns the --input text
  int exit_code;
  const char* said;  // in the one line on standard error
};

const InputCase kInputs[] = {
    {"Fifo",
     [](const fs::path& dir) {
       mkfifo((dir / "pipe").c_str(), 0600);
       return std::string("pipe");
     },
     2, "pipe': it is a FIFO"},
    {"Folder",
     [](const fs::path& dir) {
       fs::create_directory(dir / "sounds");
       return std::string("sounds");
     },
     2, "sounds': it is a folder"},
    {"CharacterDevice", [](const fs::path&) { return std::string("/dev/zero"); }, 2,
     "'/dev/zero': it is a character device"},
    {"Socket",
     [](const fs::path& dir) {
       const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       const std::string path = (dir / "sock").string();
       path.copy(address.sun_path, sizeof address.sun_path - 1);
       bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
       close(fd);
       return std::string("sock");
     },
     2, "sock': it is a socket"},
    {"Missing", [](const fs::path&) { return std::string("gone.wav"); }, 2,
     "gone.wav': No such file or directory"},
    {"LinkToSoundFile",
     [](const fs::path& dir) {
       WriteStereoTone(dir / "tone.wav", SF_FORMAT_WAV, 0.2);
       fs::create_symlink("tone.wav", dir / "link.wav");
       return std::string("link.wav");
     },
     0, ""},
    {"Demo", [](const fs::path&) { return std::string("demo"); }, 0, ""},
};

std::ostream& operator<<(std::ostream& out, const InputCase& c) { return out << c.name; }

class InputKindTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputKindTest, RefusedAtOnceOrPlayed) {
  const InputCase& c = GetParam();
  testing::TempFolder folder;
  const std::string input = c.make(folder.Path());
  HeadlessProcess program({"--headless", "--offline", "--cycles", "5", "--input", input,
                           "--data-dir", "data"},
                          folder.Path());
  const HeadlessEnd end = program.Wait(std::chrono::seconds(20));
  ASSERT_FALSE(end.hung) << "waited on " << input;
  EXPECT_EQ(end.exit_code, c.exit_code) << end.stderr_text;
  if (c.exit_code == 2) {
    EXPECT_EQ(std::count(end.stderr_text.begin(), end.stderr_text.end(), '\n'), 1)
        << end.stderr_text;
    EXPECT_NE(end.stderr_text.find(c.said), std::string::npos) << end.stderr_text;
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputKindTest, ::testing::ValuesIn(kInputs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumiglow::reliability
