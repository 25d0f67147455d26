/*
 * Reads the network output settings from the data folder and prints DMX, each DDP strip and the
 * output delay, marking the first strip as this run's when --ddp was given.
 */
#include "app/core/list_outputs.h"

#include <cstdio>
#include <filesystem>

#include "controls/controls.h"

namespace lumiglow {

std::string FormatOutputList(const ControlSettings& settings, const std::string& ddp_for_run) {
  std::string text = "DMX: ";
  if (settings.dmx.universe) {
    text += "universe " + DmxUniverseText(settings.dmx) + " from slot " +
            std::to_string(settings.dmx.start) + " (through olad)\n";
  } else {
    text += "off (DMX_UNIVERSE)\n";
  }
  if (settings.ddp.empty()) text += "DDP: off (DDP)\n";
  for (std::size_t k = 0; k < settings.ddp.size(); ++k) {
    const DdpTarget& target = settings.ddp[k];
    text += "DDP: " + DdpAddressText(target) + ", " + std::to_string(target.pixels) + " pixels";
    text += k == 0 && !ddp_for_run.empty() ? " (--ddp, this run)\n" : "\n";
  }
  text += "OUT_DELAY: " + std::to_string(settings.OUT_DELAY) + " cycles\n";
  return text;
}

int ListOutputs(const std::string& data_folder, const std::string& ddp_for_run) {
  std::error_code error;
  // The settings are read by bare name; a folder not made yet holds none.
  std::filesystem::current_path(data_folder, error);
  Controls controls;
  ControlSettings settings;
  if (!error) {
    settings = ReadControlSettings(controls, {}, ddp_for_run);
  } else if (auto target = ParseDdpAddress(ddp_for_run)) {
    settings.ddp = {*target};
  }
  std::fputs(FormatOutputList(settings, ddp_for_run).c_str(), stdout);
  return 0;
}

}  // namespace lumiglow
