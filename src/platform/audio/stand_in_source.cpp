#include "platform/audio/stand_in_source.h"

#include <utility>

namespace lumiglow {

StandInRecordingSource::StandInRecordingSource(std::unique_ptr<PulseRecordingSource> live,
                                               std::unique_ptr<RecordingSource> stand_in)
    : live_(std::move(live)), stand_in_(std::move(stand_in)), current_(live_.get()) {}

void StandInRecordingSource::StartRecording() {
  live_->StartRecording();
  stand_in_->StartRecording();
}

uint32_t StandInRecordingSource::FetchLevel() {
  current_ = live_->State() == CaptureState::kNoServer ? stand_in_.get()
                                                       : static_cast<RecordingSource*>(live_.get());
  return current_->FetchLevel();
}

bool StandInRecordingSource::FetchSpectrum(float* spectrum) {
  return current_->FetchSpectrum(spectrum);
}

}  // namespace lumiglow
