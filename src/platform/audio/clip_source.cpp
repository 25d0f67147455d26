/*
 * Feeds a SampleHistory from a SampleStream so that each ReadNewestWindow returns the newest
 * window. Offline, each fetch advances to the exact sample where its cycle's window ends and reads
 * one block ahead to learn whether the stream goes on. In real time, the target is the elapsed
 * clock time in samples, and the stream is rewound when it runs out. StartRecording resets the
 * cycle count, history, position and start time.
 */
#include "platform/audio/clip_source.h"

#include <algorithm>

namespace lumiglow {
namespace {

// Real time: a gap longer than this (a stopped process, a suspended machine)
// is not played through; the clip goes on from where it was.
constexpr int64_t kLongestCatchUp = kSampleRate;

}  // namespace

ClipRecordingSource::ClipRecordingSource(std::unique_ptr<SampleStream> stream, Timing timing)
    : stream_(std::move(stream)), timing_(timing) {}

ClipRecordingSource::ClipRecordingSource(SoundClip clip, Timing timing)
    : ClipRecordingSource(std::make_unique<ClipStream>(std::move(clip)), timing) {}

void ClipRecordingSource::StartRecording() {
  started_ = std::chrono::steady_clock::now();
  cycle_ = 0;
  finished_ = false;
  history_.Clear();
  ahead_used_ = ahead_size_ = 0;
  position_ = skipped_ = since_rewind_ = 0;
  // The first start uses the stream as given; later starts rewind it, and a stream that cannot
  // rewind plays as silence.
  ended_ = started_before_ && !stream_->Rewind();
  started_before_ = true;
}

const float* ClipRecordingSource::ReadNewestWindow() {
  ++cycle_;
  if (timing_ == Timing::kOffline) {
    AdvanceTo(WindowEndOfCycle(cycle_));
    // Reading the next block only once the look-ahead is used up lets a zero read set Finished on
    // the fetch that reached the last sample, not one fetch later.
    if (!ended_ && ahead_used_ == ahead_size_) {
      ahead_size_ = stream_->Read(ahead_.data(), ahead_.size());
      ahead_used_ = 0;
      ended_ = ahead_size_ == 0;
    }
    finished_ = ended_;
  } else {
    AdvanceTo(RealTimeEnd());
  }
  return history_.Window();
}

int64_t ClipRecordingSource::RealTimeEnd() {
  const auto elapsed = std::chrono::steady_clock::now() - started_;
  // Microseconds are multiplied by kSampleRate before the division so no fraction of a second is
  // lost.
  int64_t end =
      std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * kSampleRate /
          1000000 -
      skipped_;
  if (end - position_ > kLongestCatchUp) {
    // After a stall longer than kLongestCatchUp, e.g. end = position_ + kSampleRate + 1, skipped_
    // grows by kSampleRate + 1 - kWindowSize and only one fresh window is read.
    skipped_ += end - position_ - static_cast<int64_t>(kWindowSize);
    end = position_ + static_cast<int64_t>(kWindowSize);
  }
  return end;
}

void ClipRecordingSource::AdvanceTo(int64_t end) {
  while (position_ < end) {
    if (ended_) {
      AppendSilence(end - position_);
      return;
    }
    const auto wanted = static_cast<std::size_t>(std::min<int64_t>(end - position_, kBlock));
    const std::size_t got = Pull(history_.Room(wanted), wanted);
    if (got == 0) {
      // Offline the stream has ended; in real time it loops, unless it is
      // empty or cannot start again.
      ended_ = timing_ == Timing::kOffline || since_rewind_ == 0 || !stream_->Rewind();
      // since_rewind_ still 0 at the next empty read means a rewind gave nothing, which ends the
      // loop on an empty stream.
      since_rewind_ = 0;
      continue;
    }
    history_.Commit(got);
    position_ += static_cast<int64_t>(got);
    since_rewind_ += static_cast<int64_t>(got);
  }
}

std::size_t ClipRecordingSource::Pull(float* out, std::size_t count) {
  if (ahead_used_ < ahead_size_) {
    const std::size_t n = std::min(count, ahead_size_ - ahead_used_);
    std::copy_n(ahead_.data() + ahead_used_, n, out);
    ahead_used_ += n;
    return n;
  }
  return stream_->Read(out, count);
}

void ClipRecordingSource::AppendSilence(int64_t count) {
  static constexpr std::array<float, kWindowSize> kSilence{};
  // At most one window of zeros is stored, but position_ advances by the full count so the
  // timeline stays exact.
  history_.Append(kSilence.data(), static_cast<std::size_t>(
                                       std::min<int64_t>(count, kWindowSize)));
  position_ += count;
}

}  // namespace lumiglow
