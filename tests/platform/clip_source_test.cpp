// The clip source reads its stream a block at a time: offline, every cycle's
// window and the cycle it finishes on are those of the clip held whole, however
// few samples each read of the stream gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/audio/clip_source.h"
#include "platform/audio/sound_clip.h"
#include "platform/audio/spectrum_analyser.h"

namespace lumiglow {
namespace {

// Gives at most `most` samples per read, as a decoder's blocks would.
class TrickleStream : public ClipStream {
 public:
  TrickleStream(SoundClip clip, std::size_t most) : ClipStream(std::move(clip)), most_(most) {}
  std::size_t Read(float* out, std::size_t count) override {
    return ClipStream::Read(out, std::min(count, most_));
  }

 private:
  std::size_t most_;
};

class WindowProbe : public ClipRecordingSource {
 public:
  using ClipRecordingSource::ClipRecordingSource;
  using ClipRecordingSource::ReadNewestWindow;
};

// The window of cycle n from the whole clip: zeros before its start and after its end.
std::vector<float> WholeClipWindow(const std::vector<float>& clip, int64_t cycle) {
  std::vector<float> window(kWindowSize, 0.0f);
  const int64_t first = ClipRecordingSource::WindowEndOfCycle(cycle) - kWindowSize;
  for (std::size_t i = 0; i < kWindowSize; ++i) {
    const int64_t at = first + static_cast<int64_t>(i);
    if (at >= 0 && at < static_cast<int64_t>(clip.size())) window[i] = clip[at];
  }
  return window;
}

struct Case {
  std::size_t clip_length;
  std::size_t most_per_read;
};

class ClipSourceTest : public ::testing::TestWithParam<Case> {};

TEST_P(ClipSourceTest, OfflineWindowsMatchTheWholeClip) {
  std::vector<float> clip(GetParam().clip_length);
  for (std::size_t i = 0; i < clip.size(); ++i) clip[i] = static_cast<float>(i % 977) / 977.0f;
  WindowProbe source(std::make_unique<TrickleStream>(SoundClip{clip}, GetParam().most_per_read),
                     ClipRecordingSource::Timing::kOffline);
  // Twice: a second start plays the stream from its beginning again.
  for (int start = 0; start < 2; ++start) {
    source.StartRecording();
    int64_t cycle = 0;
    do {
      ++cycle;
      const float* window = source.ReadNewestWindow();
      ASSERT_NE(window, nullptr);
      ASSERT_EQ(std::vector<float>(window, window + kWindowSize), WholeClipWindow(clip, cycle))
          << "cycle " << cycle;
    } while (!source.Finished() && cycle < 1000);
    // The first cycle whose window reaches the end of the clip.
    EXPECT_GE(ClipRecordingSource::WindowEndOfCycle(cycle), static_cast<int64_t>(clip.size()));
    EXPECT_LT(ClipRecordingSource::WindowEndOfCycle(cycle - 1), static_cast<int64_t>(clip.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(Reads, ClipSourceTest,
                         ::testing::Values(Case{22050, 1}, Case{22050, 1000}, Case{22050, 5000},
                                           Case{2205, 7}, Case{2206, 4096}, Case{100, 64},
                                           Case{50000, 4096}));

}  // namespace
}  // namespace lumiglow
