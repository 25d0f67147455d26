/*
 * Checks the `--list-outputs` text. FormatOutputList prints one line for DMX, one for each DDP
 * target and one for OUT_DELAY, and marks a target whose address came from `--ddp`. A second test
 * runs the real binary against a data folder and compares what it prints.
 */
#include "app/core/list_outputs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "temp_folder.h"

namespace lumiglow {
namespace {

struct ListCase {
  ControlSettings settings;
  // The `--ddp` address for this run; the target with that host gets the "(--ddp, this run)" mark.
  std::string ddp_for_run;
  std::string want;
};

TEST(ListOutputs, OneLineAnOutput) {
  ControlSettings none;
  ControlSettings all;
  all.dmx = DmxSettings{3, 10};
  // As the expected text shows, the 4048 target prints its host alone, while 4049 prints
  // host:port.
  all.ddp = {{"wled-kitchen.local", 4048, 180}, {"10.0.0.7", 4049, 300}};
  all.OUT_DELAY = 4;
  const ListCase cases[] = {
      {none, "", "DMX: off (DMX_UNIVERSE)\nDDP: off (DDP)\nOUT_DELAY: 0 cycles\n"},
      {all, "",
       "DMX: universe 3 from slot 10 (through olad)\nDDP: wled-kitchen.local, 180 pixels\n"
       "DDP: 10.0.0.7:4049, 300 pixels\nOUT_DELAY: 4 cycles\n"},
      {all, "wled-kitchen.local",
       "DMX: universe 3 from slot 10 (through olad)\n"
       "DDP: wled-kitchen.local, 180 pixels (--ddp, this run)\n"
       "DDP: 10.0.0.7:4049, 300 pixels\nOUT_DELAY: 4 cycles\n"},
  };
  for (const ListCase& c : cases) EXPECT_EQ(FormatOutputList(c.settings, c.ddp_for_run), c.want);
}

TEST(ListOutputs, TheProgramListsWhatItsDataFolderTurnsOn) {
  const testing::TempFolder temp;
  const std::string folder = temp.Path().string();
  std::ofstream(folder + "/setting.dat") << "DDP = strip.local\r\nDDP_PIXELS = 60\r\n";
  std::string command = LUMIGLOW_BINARY;
  command += " --list-outputs --data-dir '";
  command += folder;
  command += "'";
  // popen runs the binary through the shell, which is why the folder is wrapped in single quotes.
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  // pclose returns the exit status, so 0 means the program itself succeeded.
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(out, "DMX: off (DMX_UNIVERSE)\nDDP: strip.local, 60 pixels\nOUT_DELAY: 0 cycles\n");
}

}  // namespace
}  // namespace lumiglow
