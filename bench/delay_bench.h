// The output delay's timing, the calibration's error and the lamps' step with
// the speaker, as benchmark figures.
#pragma once

namespace lumiglow::bench {

void PrintOutputDelayTiming();
// Runs `binary --calibrate` on a private sound server's rig.
void PrintCalibrationErrors(const char* binary);
// After calibrating on that rig, how far the frame that lights a channel lands
// from the click's arrival on the "microphone" in a live run.
void PrintSpeakerStep(const char* binary);

}  // namespace lumiglow::bench
