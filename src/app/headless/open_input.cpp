#include "app/headless/open_input.h"

#include <chrono>
#include <optional>
#include <vector>

#include "platform/audio/demo_clip.h"
#include "platform/audio/pulse_inputs.h"
#include "platform/audio/pulse_source.h"
#include "platform/audio/sound_file_stream.h"

namespace lumiglow {
namespace {

// Long enough for a busy server, short enough not to hold up a start without one.
constexpr std::chrono::milliseconds kServerQuestion{2000};

bool SoundServerAnswers() {
  std::vector<PulseSourceInfo> sources;
  std::string error;
  return ListPulseSources(sources, error, kServerQuestion);
}

}  // namespace

OpenedInput OpenInput(const std::string& input, bool offline, std::string& error) {
  OpenedInput opened;
  opened.offline = offline;
  if (input.empty()) {
    opened.no_sound_server = !SoundServerAnswers();
    opened.choice.kind =
        opened.no_sound_server ? InputChoice::Kind::kDemo : InputChoice::Kind::kDefaultSource;
  } else {
    std::optional<InputChoice> choice = ParseInputChoice(input, error);
    if (!choice) return {};
    opened.choice = std::move(*choice);
  }
  const InputChoice& choice = opened.choice;
  if (choice.IsLive()) {
    CaptureTarget target;
    if (choice.kind == InputChoice::Kind::kMonitor) {
      target.kind = CaptureTarget::Kind::kDefaultMonitor;
    } else if (choice.kind == InputChoice::Kind::kPulseSource) {
      target.kind = CaptureTarget::Kind::kNamedSource;
      target.name = choice.name;
    }
    opened.source = std::make_unique<PulseRecordingSource>(std::move(target));
    return opened;
  }
  const auto timing = offline ? ClipRecordingSource::Timing::kOffline
                              : ClipRecordingSource::Timing::kRealTime;
  std::unique_ptr<SampleStream> stream;
  if (choice.kind == InputChoice::Kind::kDemo) {
    stream = std::make_unique<ClipStream>(MakeDemoClip());
  } else {
    stream = OpenSoundFile(choice.name, error);
    if (!stream) return {};
  }
  auto source = std::make_unique<ClipRecordingSource>(std::move(stream), timing);
  opened.clip = source.get();
  opened.source = std::move(source);
  return opened;
}

}  // namespace lumiglow
