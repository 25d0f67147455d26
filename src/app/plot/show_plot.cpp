/*
 * Records one PlotCycle per worker cycle while a picture file is set, then draws them all with
 * DrawShow and writes a PNG. An empty path_ means inactive, so AddCycle and Write do nothing until
 * Prepare has succeeded. SetSource only shapes the picture's title.
 */
#include "app/plot/show_plot.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/pictures/picture_encode.h"
#include "controls/control_ids.h"
#include "controls/controls.h"
#include "engine/engine.h"

namespace lumiglow {

bool ShowPlot::Prepare(const std::string& path, std::string& error) {
  std::error_code failure;
  // Resolved against the current folder at the moment of this call, so a later change of folder
  // does not move the file.
  path_ = std::filesystem::absolute(path, failure).string();
  if (failure) {
    error = "cannot use picture file '" + path + "': " + failure.message();
    // Cleared so that Active() stays false after a failed Prepare.
    path_.clear();
    return false;
  }
  // An unwritable place is told before the render, not after it.
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  // Write permission is needed to create the file and search permission to reach it; errno holds
  // the reason access refused.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write picture file '" + path + "': " + std::strerror(errno);
    path_.clear();
    return false;
  }
  return true;
}

void ShowPlot::SetSource(const std::string& input) {
  source_ = std::filesystem::path(input).filename().string();
}

void ShowPlot::AddCycle(const Engine& engine) {
  if (!Active()) return;
  const SharedState& state = engine.State();
  PlotCycle cycle;
  for (int c = 0; c < 18; ++c) {
    // ChannelStates counts channels from 1, so lit[0] holds channel 1 and ChannelStates[0] is
    // never read.
    cycle.lit[c] = state.ChannelStates[c + 1] != 0;
    cycle.bands[c] = state.BandLevels[c];
  }
  cycle.silent = engine.CycleIsSilent();
  cycles_.push_back(cycle);
}

bool ShowPlot::Write(Engine& engine, std::string& error) const {
  if (!Active()) return true;
  // Read the colours as the engine holds them (LedColor.dat or the defaults).
  std::array<int32_t, 19> colours{};
  const auto& lamps = engine.Colours().ChannelColours;
  // All 19 entries are copied, element 0 included, since DrawShow indexes colours by channel
  // number.
  for (std::size_t c = 0; c < colours.size(); ++c) colours[c] = lamps[c];
  std::string title = source_.empty() ? std::string("LUMIGLOW") : source_;
  // For an input "song.wav" in mode 2 the title becomes "song.wav   MODE 2".
  title += "   MODE " + std::to_string(engine.Ui().State(ctl::kModeBox));
  const RgbPicture picture = DrawShow(cycles_, colours, title);
  return WritePngFile(path_, picture.width, picture.height, picture.rgb, error);
}

}  // namespace lumiglow
