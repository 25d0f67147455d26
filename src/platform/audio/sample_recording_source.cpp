/*
 * FetchLevel takes the cycle's window and FetchSpectrum reuses it, so each cycle must fetch the
 * level first.
 */
#include "platform/audio/sample_recording_source.h"

namespace lumiglow {

uint32_t SampleRecordingSource::FetchLevel() {
  window_ = ReadNewestWindow();
  if (!window_) return 0;
  return LevelWordOf(window_ + kWindowSize - kLevelSamples, kLevelSamples);
}

bool SampleRecordingSource::FetchSpectrum(float* spectrum) {
  if (!window_) return false;
  analyser_.Compute(window_, spectrum);
  return true;
}

}  // namespace lumiglow
