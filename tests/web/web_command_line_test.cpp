// --web and --plot on the command line.
#include <gtest/gtest.h>

#include "app/core/command_line.h"

namespace lumiglow {
namespace {

TEST(WebCommandLineTest, WebAndPlotTakeTheirValuesWhereTheyMeanSomething) {
  struct Case {
    std::vector<std::string> args;
    const char* web;  // null: an error
    const char* plot;
  };
  const Case cases[] = {
      {{"--web", "8080"}, "8080", ""},
      {{"--headless", "--web", "0.0.0.0:80"}, "0.0.0.0:80", ""},
      {{"--headless", "--offline", "--plot", "a.png"}, "", "a.png"},
      {{"--headless", "--plot", "a.png"}, nullptr, nullptr},           // a live run never ends
      {{"--headless", "--offline", "--web", "80"}, nullptr, nullptr},  // nothing to watch
      {{"--web"}, nullptr, nullptr},
      {{"--headless", "--offline", "--plot"}, nullptr, nullptr},
      {{"--web", ""}, nullptr, nullptr},
      {{"--web", "99999"}, nullptr, nullptr},  // no such port: refused before any work
      {{"--web", "lamps:80"}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const ParseResult result = ParseCommandLine(c.args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    if (c.web == nullptr) {
      EXPECT_FALSE(result.error.empty()) << shown;
      continue;
    }
    EXPECT_EQ(result.error, "") << shown;
    EXPECT_EQ(result.options.web, c.web) << shown;
    EXPECT_EQ(result.options.plot_path, c.plot) << shown;
  }
}

}  // namespace
}  // namespace lumiglow
