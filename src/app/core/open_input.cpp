/*
 * Opens the sound source a run listens to: live text becomes a Pulse capture target, files and the
 * demo become clip sources, and an empty text asks the server whether it has an output. The
 * returned OpenedInput owns the source and keeps a raw pointer to it as pulse or clip for callers
 * that need that kind.
 */
#include "app/core/open_input.h"

#include <chrono>
#include <optional>

#include "platform/audio/demo_clip.h"
#include "platform/audio/pulse_inputs.h"
#include "platform/audio/pulse_source.h"
#include "platform/audio/sound_file_stream.h"
#include "platform/audio/stand_in_source.h"

namespace lumiglow {
namespace {

// Long enough for a busy server, short enough not to hold up a start without one.
constexpr std::chrono::milliseconds kServerQuestion{2000};

}  // namespace

std::optional<CaptureTarget> LiveTarget(const InputChoice& choice) {
  if (!choice.IsLive()) return std::nullopt;
  CaptureTarget target;
  if (choice.kind == InputChoice::Kind::kMonitor) {
    target.kind = CaptureTarget::Kind::kDefaultMonitor;
  } else if (choice.kind == InputChoice::Kind::kPulseSource) {
    target.kind = CaptureTarget::Kind::kNamedSource;
    target.name = choice.name;
  }
  return target;
}

std::optional<CaptureTarget> LiveTarget(const std::string& input) {
  std::string ignored;
  const std::optional<InputChoice> choice = ParseInputChoice(input, ignored);
  // Text that ParseInputChoice refuses, such as a bare "pulse:", gives no target, and its error is
  // dropped.
  return choice ? LiveTarget(*choice) : std::nullopt;
}

OpenedInput OpenInput(const std::string& input, bool offline, std::string& error) {
  OpenedInput opened;
  opened.offline = offline;
  if (input.empty()) {
    const std::optional<bool> has_output = PulseServerHasOutput(kServerQuestion);
    // An empty has_output means no answer within kServerQuestion; true or false is the server's
    // answer.
    opened.no_sound_server = !has_output;
    // With no server to ask, what is playing: a server that starts later
    // almost always has an output.
    opened.choice.kind =
        has_output.value_or(true) ? InputChoice::Kind::kMonitor : InputChoice::Kind::kDefaultSource;
  } else {
    std::optional<InputChoice> choice = ParseInputChoice(input, error);
    // An OpenedInput with no source marks the failure; the parse has already set error.
    if (!choice) return {};
    opened.choice = std::move(*choice);
  }
  const InputChoice& choice = opened.choice;
  if (std::optional<CaptureTarget> target = LiveTarget(choice)) {
    auto source = std::make_unique<PulseRecordingSource>(std::move(*target));
    opened.pulse = source.get();
    if (opened.no_sound_server && !offline) {
      // The program's own choice plays the demo until the server answers.
      opened.source = std::make_unique<StandInRecordingSource>(
          std::move(source), std::make_unique<ClipRecordingSource>(
                                 MakeDemoClip(), ClipRecordingSource::Timing::kRealTime));
    } else {
      opened.source = std::move(source);
    }
    return opened;
  }
  const auto timing =
      offline ? ClipRecordingSource::Timing::kOffline : ClipRecordingSource::Timing::kRealTime;
  std::unique_ptr<SampleStream> stream;
  if (choice.kind == InputChoice::Kind::kDemo) {
    stream = std::make_unique<ClipStream>(MakeDemoClip());
  } else {
    stream = OpenSoundFile(choice.name, error);
    // A failed open returns an empty result, with error set by OpenSoundFile.
    if (!stream) return {};
  }
  auto source = std::make_unique<ClipRecordingSource>(std::move(stream), timing);
  opened.clip = source.get();
  opened.source = std::move(source);
  return opened;
}

}  // namespace lumiglow
