// Where the rig's boot leaves its results, and the scenario the guest ran.
#pragma once

#include <filesystem>

namespace lumiglow::rig {

inline const std::filesystem::path kOut = RIG_OUT_DIR;
inline const std::filesystem::path kScenario = RIG_SCENARIO;

}  // namespace lumiglow::rig
