// The output delay's timing and the calibration's error, as benchmark figures.
#pragma once

namespace lumiglow::bench {

void PrintOutputDelayTiming();
// Runs `binary --calibrate` on a private sound server's rig.
void PrintCalibrationErrors(const char* binary);

}  // namespace lumiglow::bench
