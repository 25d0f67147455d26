// The strip's and the relays' boxes from the page of a run without a window:
// an address typed on the page moves the strip's frames to another listener at
// once and is kept in setting.dat; lines the relays cannot use are refused
// with the reason on the page, and nothing of them is saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "integration/ddp_listener.h"
#include "live_program.h"
#include "temp_folder.h"
#include "web_client.h"

namespace lumiglow {
namespace {

namespace fs = std::filesystem;
using namespace webtest;
using namespace std::chrono_literals;
using testing::DdpListener;

TEST(WebOutputBoxesTest, AnAddressFromThePageRedirectsTheStripAndBadLinesAreRefused) {
  DdpListener first, second;
  ASSERT_TRUE(first.Ok() && second.Ok());
  const std::string first_address = "127.0.0.1:" + std::to_string(first.Port());
  const std::string second_address = "127.0.0.1:" + std::to_string(second.Port());
  testing::TempFolder data;
  const fs::path dir = data.Path();
  std::ofstream(dir / "setting.dat", std::ios::binary) << "GPIO_LINES = 4,5\r\n";
  const int port = FreePort();
  {
    LiveProgram program(LUMIGLOW_BINARY, dir,
                        {"--headless", "--data-dir", ".", "--input", "demo", "--web",
                         std::to_string(port), "--ddp", first_address});
    const std::string url = program.WaitForUrl();
    ASSERT_FALSE(url.empty()) << program.Errors();
    EXPECT_EQ(first.Receive(3, 5s).size(), 3u) << program.Errors();
    Connection c(port);
    ASSERT_TRUE(OpenSocket(c, "/ws?token=" + TokenOf(url), "127.0.0.1:" + std::to_string(port)));

    // The run's strip shows in the page's box; another address moves the frames.
    std::string setup;
    for (int i = 0; i < 100 && setup.find("\"lineTexts\":[\"" + first_address) == std::string::npos;
         ++i) {
      const std::string message = c.ReadFrame();
      if (message.find("\"t\":\"s\"") != std::string::npos) setup = message;
    }
    EXPECT_NE(setup.find("\"lineTexts\":[\"" + first_address + "\",\"\",\"4,5\"]"),
              std::string::npos)
        << setup;
    ASSERT_TRUE(c.Send(Frame(1, "text 99 " + second_address)));
    EXPECT_EQ(second.Receive(3, 5s).size(), 3u) << program.Errors();

    // Lines twice over: the reason reaches the page, the box keeps the lines in force.
    ASSERT_TRUE(c.Send(Frame(1, "text 102 4,4")));
    bool told = false;
    for (int i = 0; i < 100 && !told; ++i) {
      const std::string message = c.ReadFrame();
      told = message.find("\"t\":\"s\"") != std::string::npos &&
             message.find("twice") != std::string::npos &&
             message.find("\"4,5\"]") != std::string::npos;
    }
    EXPECT_TRUE(told);
    EXPECT_EQ(program.Stop(), 0) << program.Errors();
  }
  EXPECT_EQ(SettingKey(dir / "setting.dat", "DDP"), second_address);
  EXPECT_EQ(SettingKey(dir / "setting.dat", "GPIO_LINES"), "4,5");
}

}  // namespace
}  // namespace lumiglow
