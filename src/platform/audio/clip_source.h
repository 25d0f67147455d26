// A RecordingSource that plays a stream of samples (a sound file, the demo):
// offline, one cycle's worth of samples (1102.5) per fetch with no waiting, or
// in real time, looping. It keeps only the newest window and one block.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/audio/sample_history.h"
#include "platform/audio/sample_recording_source.h"
#include "platform/audio/sample_stream.h"
#include "platform/audio/sound_clip.h"

namespace lumiglow {

class ClipRecordingSource : public SampleRecordingSource {
 public:
  enum class Timing { kOffline, kRealTime };

  ClipRecordingSource(std::unique_ptr<SampleStream> stream, Timing timing);
  ClipRecordingSource(SoundClip clip, Timing timing);

  void StartRecording() override;
  // Offline: true once a fetched window has reached the end of the stream.
  bool Finished() const { return finished_; }
  int64_t CyclesFetched() const { return cycle_; }

  // Offline: the sample just after the window of cycle n (from 1), floor(n * 1102.5).
  static int64_t WindowEndOfCycle(int64_t cycle) { return cycle * 2205 / 2; }

 protected:
  const float* ReadNewestWindow() override;

 private:
  static constexpr std::size_t kBlock = 4096;

  int64_t RealTimeEnd();
  // Takes the stream's samples into the history until `end` samples have passed.
  void AdvanceTo(int64_t end);
  // The next samples: the one block read ahead first, then the stream.
  std::size_t Pull(float* out, std::size_t count);
  void AppendSilence(int64_t count);

  std::unique_ptr<SampleStream> stream_;
  Timing timing_;
  SampleHistory history_;
  std::array<float, kBlock> ahead_{};  // offline: read to learn whether the stream goes on
  std::size_t ahead_used_ = 0;
  std::size_t ahead_size_ = 0;
  int64_t position_ = 0;     // samples that have passed since the start
  int64_t skipped_ = 0;      // real time: time not played after a stall
  int64_t since_rewind_ = 0;  // real time: samples read since the stream last started
  bool started_before_ = false;
  bool ended_ = false;  // the stream gives no more (offline) or cannot start again (real time)
  int64_t cycle_ = 0;
  bool finished_ = false;
  std::chrono::steady_clock::time_point started_{};
};

}  // namespace lumiglow
