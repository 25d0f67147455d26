// A save that did not happen is told in one line, once while it keeps failing
// the same way, and again after the file was saved in between.
#include "settings/save_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "settings/pref_file.h"
#include "texts/ui_texts.h"
#include "temp_folder.h"

namespace lumiglow {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::WriteFile;

// Each test gets English report texts and a listener that collects every reported line. TearDown
// removes the listener and resets the texts from an empty UiTexts, so later tests see neither.
class SaveReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UiTexts english;
    english.Set(UiText::kNotSaved, "Not saved:");
    english.Set(UiText::kWriteProtected, "write-protected");
    english.Set(UiText::kNotRegularFile, "not a regular file");
    SetSaveReportTexts(SaveReportTextsOf(english));
    SetSaveFailureListener([this](const std::string& line) { lines_.push_back(line); });
  }
  void TearDown() override {
    SetSaveFailureListener({});
    SetSaveReportTexts(SaveReportTextsOf(UiTexts()));
  }
  // One complete save: open, write key "a", close. The tests check the lines right after this
  // returns, so a failure must be reported within the sequence.
  void Save(const char* file, const char* value) {
    OpenPrefFile(file);
    WritePrefText("a", value);
    ClosePrefFile();
  }
  // Reported lines name the absolute path, so the expected path is built from the current folder,
  // which is the entered TempFolder.
  std::string Path(const char* file) const { return (fs::current_path() / file).string(); }

  TempFolder folder_{TempFolder::kEnter};
  std::vector<std::string> lines_;
};

TEST_F(SaveReportTest, ARepeatedFailureIsToldOnceUntilASaveWorks) {
  WriteFile("s.dat", "a=1\r\n");
  // Mode 0444 makes the file read-only, so both saves fail the same way and only the first failure
  // is reported.
  chmod("s.dat", 0444);
  Save("s.dat", "2");
  Save("s.dat", "3");
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], "Not saved: " + Path("s.dat") + ": write-protected");

  chmod("s.dat", 0644);
  // The successful save in between clears the remembered failure, so the next read-only failure is
  // reported again as a second line.
  Save("s.dat", "4");
  chmod("s.dat", 0444);
  Save("s.dat", "5");
  EXPECT_EQ(lines_.size(), 2u);
}

TEST_F(SaveReportTest, EachReasonNamesItself) {
  struct Case {
    const char* file;
    std::function<void()> make;
    std::string reason;
  };
  const Case cases[] = {
      {"folder.dat", [] { fs::create_directory("folder.dat"); }, "not a regular file"},
      {"no/such/s.dat", [] {}, "No such file or directory"},
  };
  for (const Case& c : cases) {
    lines_.clear();
    c.make();
    Save(c.file, "1");
    ASSERT_EQ(lines_.size(), 1u) << c.file;
    EXPECT_EQ(lines_[0], "Not saved: " + Path(c.file) + ": " + c.reason);
  }
}

TEST_F(SaveReportTest, ASaveThatWorksSaysNothing) {
  Save("s.dat", "1");
  Save("s.dat", "2");
  EXPECT_TRUE(lines_.empty());
}

}  // namespace
}  // namespace lumiglow
