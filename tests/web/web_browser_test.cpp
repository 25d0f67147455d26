// A real browser on the web remote: Debian's chromium, headless, driven by
// playwright-core (installed into the build folder on first use), while a
// sound file plays in real time. It sees the lamps change, switches the mode
// and a threshold; the trace and setting.dat show the change after exit. The
// token it is opened with leaves the address bar for the page's cookie.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "live_program.h"
#include "missing_tool.h"
#include "temp_folder.h"
#include "wav_writer.h"

namespace lumiglow {
namespace {

namespace fs = std::filesystem;
using namespace webtest;

std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return out;
  }
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  status = ::pclose(pipe);
  return out;
}

// Bursts of noise, 200 ms on and 200 ms off: every lamp flickers in manual
// mode with low thresholds.
void WriteBursts(const fs::path& path) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-16000, 16000);
  std::vector<short> data(22050 * 8);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = (i / 4410) % 2 == 0 ? static_cast<short>(noise(random)) : 0;
  ASSERT_TRUE(testing::WriteSamples(path, 22050, 1, data));
}

std::string Field(const std::string& json, const std::string& name) {
  const std::size_t at = json.find("\"" + name + "\":");
  if (at == std::string::npos) return {};
  std::size_t start = at + name.size() + 3, end = start;
  if (json[start] == '"') return json.substr(start + 1, json.find('"', start + 1) - start - 1);
  while (end < json.size() && json[end] != ',' && json[end] != '}') ++end;
  return json.substr(start, end - start);
}

TEST(WebBrowserTest, ABrowserSeesTheShowAndItsChangesReachTheTraceAndSettings) {
  if (!fs::exists("/usr/bin/chromium"))
    LUMIGLOW_SKIP_WITHOUT_TOOL() << "chromium is not installed (apt-get install chromium)";
  int status = 0;
  RunCommand("node --version", status);
  if (status != 0) LUMIGLOW_SKIP_WITHOUT_TOOL() << "node is not installed (apt-get install nodejs)";
  const fs::path node_dir = LUMIGLOW_NODE_DIR;
  // Pinned: later releases need Node.js 20, and Debian 12 has 18.
  const std::string playwright = "1.61.1";
  const fs::path installed = node_dir / "node_modules" / "playwright-core" / "package.json";
  if (!fs::exists(installed) || testing::ReadText(installed).find("\"version\": \"" + playwright +
                                                                  "\"") == std::string::npos) {
    fs::create_directories(node_dir);
    const std::string log =
        RunCommand("npm install --prefix '" + node_dir.string() + "' playwright-core@" +
                       playwright + " --no-audit --no-fund --no-save 2>&1",
                   status);
    if (status != 0)
      LUMIGLOW_SKIP_WITHOUT_TOOL() << "playwright-core could not be installed with npm:\n" << log;
  }

  const testing::TempFolder folder;
  const fs::path& dir = folder.Path();
  WriteBursts(dir / "bursts.wav");
  {
    std::ofstream settings(dir / "setting.dat", std::ios::binary);
    settings << "Language = English\r\n";
    for (int c = 1; c <= 18; ++c) settings << "fr" << c << " = 1\r\n";
  }
  const int port = FreePort();
  LiveProgram program(LUMIGLOW_BINARY, dir,
                      {"--headless", "--input", "bursts.wav", "--mode", "2", "--data-dir", ".",
                       "--trace", "trace.csv", "--web", std::to_string(port)});
  const std::string url = program.WaitForUrl();
  ASSERT_FALSE(url.empty()) << program.Errors();

  fs::create_directories(LUMIGLOW_ARTIFACT_DIR);
  const std::string output =
      RunCommand("node '" LUMIGLOW_SOURCE_DIR "/tests/web/browser/remote_check.cjs' '" + url +
                     "' '" + LUMIGLOW_ARTIFACT_DIR + "' '" + node_dir.string() + "' '" +
                     (dir / "chromium-profile").string() + "' 2>&1",
                 status);
  const std::size_t at = output.find("RESULT ");
  ASSERT_NE(at, std::string::npos) << output;
  const std::string result = output.substr(at + 7);
  std::printf("browser saw: %s", result.c_str());

  // The texts of the language in use (English.lng, shipped into the new folder).
  EXPECT_EQ(Field(result, "title"), "Lumiglow remote");
  EXPECT_GT(std::atoi(Field(result, "changes").c_str()), 3) << "the lamps never changed";
  EXPECT_EQ(Field(result, "modeShown"), "1");
  const int top = std::atoi(Field(result, "thresholdMax").c_str());
  EXPECT_GT(top, 1);
  EXPECT_EQ(std::atoi(Field(result, "thresholdShown").c_str()), top);
  EXPECT_EQ(Field(result, "lamp5LitAfter"), "false");
  EXPECT_NE(Field(result, "refusedShown").find("without spaces"), std::string::npos) << result;
  EXPECT_EQ(Field(result, "addressAfterRefusal"), "");
  EXPECT_EQ(Field(result, "addressKept"), "127.0.0.1:4999");
  EXPECT_EQ(Field(result, "refusedAfterGood"), "true");
  EXPECT_NE(result.find("\"outsideRequests\":[]"), std::string::npos) << "the page asked elsewhere";
  EXPECT_EQ(Field(result, "phoneOverflow"), "0") << "the page is wider than a phone's screen";
  // The token: out of the address bar, in an HttpOnly cookie of this port,
  // which opens the plain address again.
  const std::string origin = url.substr(0, url.find("/?token="));
  EXPECT_EQ(Field(result, "addressAfterLoad"), origin + "/") << result;
  EXPECT_NE(result.find("{\"name\":\"lumiglow_" + std::to_string(port) +
                        "\",\"httpOnly\":true,\"sameSite\":\"Strict\"}"),
            std::string::npos)
      << result;
  EXPECT_EQ(Field(result, "scriptSeesCookie"), "false");
  EXPECT_EQ(Field(result, "reloadedWithoutToken"), "true") << result;

  ASSERT_EQ(program.Stop(), 0) << program.Errors();
  // The trace: channel 5 lit before the change, never in the last second.
  std::ifstream trace(dir / "trace.csv");
  std::string line;
  std::getline(trace, line);
  std::vector<std::pair<int, int>> rows;  // ch5, the others lit
  while (std::getline(trace, line)) {
    std::stringstream cells(line);
    std::vector<std::string> row;
    for (std::string cell; std::getline(cells, cell, ',');) row.push_back(cell);
    int others = 0;
    for (int c = 1; c <= 18; ++c)
      if (c != 5) others += std::atoi(row[3 + c].c_str());
    rows.emplace_back(std::atoi(row[3 + 5].c_str()), others);
  }
  ASSERT_GT(rows.size(), 60u);
  int ch5_before = 0, ch5_after = 0, others_after = 0;
  for (std::size_t i = 0; i + 40 < rows.size(); ++i) ch5_before += rows[i].first;
  for (std::size_t i = rows.size() - 20; i < rows.size(); ++i) {
    ch5_after += rows[i].first;
    others_after += rows[i].second;
  }
  EXPECT_GT(ch5_before, 0);
  EXPECT_EQ(ch5_after, 0);
  EXPECT_GT(others_after, 0);
  // setting.dat: the close path of the manual mode keeps the thresholds.
  EXPECT_EQ(SettingKey(dir / "setting.dat", "fr5"), std::to_string(top));
  EXPECT_EQ(SettingKey(dir / "setting.dat", "fr4"), "1");
  EXPECT_EQ(SettingKey(dir / "setting.dat", "DDP"), "127.0.0.1:4999");
}

}  // namespace
}  // namespace lumiglow
