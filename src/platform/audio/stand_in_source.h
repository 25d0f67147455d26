// A live capture with the demo standing in while no sound server answers: a
// desktop session often starts the program before its sound server, and the
// lamps should play rather than sit dark until it comes. Once the server
// answers, the capture is heard; should it go away again, the demo returns.
#pragma once

#include <memory>

#include "engine/recording_source.h"
#include "platform/audio/clip_source.h"
#include "platform/audio/pulse_source.h"

namespace lumiglow {

class StandInRecordingSource : public RecordingSource {
 public:
  StandInRecordingSource(std::unique_ptr<PulseRecordingSource> live,
                         std::unique_ptr<RecordingSource> stand_in);

  void StartRecording() override;
  // The choice between the two is made with the level, so a cycle's level and
  // spectrum always come from the same one.
  uint32_t FetchLevel() override;
  bool FetchSpectrum(float* spectrum) override;

  PulseRecordingSource* Live() { return live_.get(); }
  bool StandingIn() const { return current_ == stand_in_.get(); }

 private:
  std::unique_ptr<PulseRecordingSource> live_;
  std::unique_ptr<RecordingSource> stand_in_;
  RecordingSource* current_;
};

}  // namespace lumiglow
