// A RecordingSource over a stream of 22050 Hz mono float samples: each cycle
// takes the newest 4096 samples once, and both fetches describe that window.
#pragma once

#include "engine/recording_source.h"
#include "platform/audio/spectrum_analyser.h"

namespace lumiglow {

class SampleRecordingSource : public RecordingSource {
 public:
  uint32_t FetchLevel() override;
  bool FetchSpectrum(float* spectrum) override;

 protected:
  // The newest 4096 samples, oldest first (zeros where the input has none),
  // valid until the next call; null when there is no input at all.
  virtual const float* ReadNewestWindow() = 0;

 private:
  const float* window_ = nullptr;
  SpectrumAnalyser analyser_;
};

}  // namespace lumiglow
