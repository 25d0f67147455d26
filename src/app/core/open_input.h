// The sound a run listens to, from the --input text: the Pulse server's default
// source, the monitor of the default output, a named source, a sound file or
// the demo clip.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/input_choice.h"
#include "engine/recording_source.h"
#include "platform/audio/clip_source.h"
#include "platform/audio/pulse_source.h"

namespace lumiglow {

struct OpenedInput {
  std::unique_ptr<RecordingSource> source;
  ClipRecordingSource* clip = nullptr;    // the same source when it plays a clip
  InputChoice choice;                     // what is being listened to
  bool offline = false;                   // a clip rendered as fast as it goes
  bool no_sound_server = false;           // no server answered: the demo stands in until one does
  PulseRecordingSource* pulse = nullptr;  // the same source when it listens live
};

// The Pulse capture target that a live input text (default, monitor,
// pulse:NAME) names; nothing for a file or the demo.
std::optional<CaptureTarget> LiveTarget(const std::string& input);
std::optional<CaptureTarget> LiveTarget(const InputChoice& choice);

// Files and the demo play offline (one cycle's samples per fetch) or in real
// time, looping; a file is read a block at a time. An empty `input` lets the
// program choose: what is playing when the sound server has an output, its
// default input when it has none; when no server answers, what is playing,
// with the demo standing in until the server does. Returns no source, with `error` set to one line,
// for a "pulse:" without a name, a file that cannot be read, or a path that is not a regular file
// (a FIFO, folder or device: refused without waiting on it).
OpenedInput OpenInput(const std::string& input, bool offline, std::string& error);

}  // namespace lumiglow
