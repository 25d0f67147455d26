/*
 * Turns the --input text into a recording source: ParseInputChoice decides the kind, LiveTarget
 * maps the live kinds to a Pulse capture target, and OpenInput builds either a Pulse source or a
 * clip source from the demo clip or a loaded file. The returned OpenedInput owns the source and
 * also points at it through the pointer of its concrete type, leaving the other pointer null.
 */
#include "app/headless/open_input.h"

#include <optional>

#include "app/headless/input_choice.h"
#include "platform/audio/demo_clip.h"
#include "platform/audio/pulse_source.h"

namespace lumiglow {

std::optional<CaptureTarget> LiveTarget(const std::string& input) {
  std::string ignored;
  const std::optional<InputChoice> choice = ParseInputChoice(input, ignored);
  // Any parse error is dropped here, so a text that does not parse yields nothing, just as a file
  // or the demo does.
  if (!choice || !choice->IsLive()) return std::nullopt;
  CaptureTarget target;
  if (choice->kind == InputChoice::Kind::kMonitor) {
    target.kind = CaptureTarget::Kind::kDefaultMonitor;
  } else if (choice->kind == InputChoice::Kind::kPulseSource) {
    target.kind = CaptureTarget::Kind::kNamedSource;
    target.name = choice->name;
  }
  return target;
}

OpenedInput OpenInput(const std::string& input, bool offline, std::string& error) {
  std::optional<InputChoice> choice = ParseInputChoice(input, error);
  if (!choice) return {};
  // The text is parsed a second time inside LiveTarget; only the first parse, above, reports its
  // error to the caller.
  if (std::optional<CaptureTarget> target = LiveTarget(input)) {
    auto source = std::make_unique<PulseRecordingSource>(std::move(*target));
    PulseRecordingSource* pulse = source.get();
    return {std::move(source), nullptr, pulse};
  }
  // The offline flag matters only for clips; a Pulse source takes no timing.
  const auto timing = offline ? ClipRecordingSource::Timing::kOffline
                                      : ClipRecordingSource::Timing::kRealTime;
  std::optional<SoundClip> clip;
  if (choice->kind == InputChoice::Kind::kDemo) {
    clip = MakeDemoClip();
  } else {
    clip = LoadSoundClip(choice->name, error);
    if (!clip) return {};
  }
  auto source = std::make_unique<ClipRecordingSource>(std::move(*clip), timing);
  ClipRecordingSource* clip_source = source.get();
  return {std::move(source), clip_source, nullptr};
}

}  // namespace lumiglow
