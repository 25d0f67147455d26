/*
 * Plays a sound into an output while two threads record the output's monitor and a microphone
 * through the blocking simple API, placing each recording's first sample on one steady-clock
 * timeline that starts when PlayAndRecord is entered. Record estimates, read by read, when its
 * samples were taken; Play writes the whole sound and waits for it to drain; PlayAndRecord opens
 * both recordings, plays, joins and keeps the first error.
 */
#include "platform/audio/pulse_click_run.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace lumiglow {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 22050;
// 22050 / 100 truncates to 220 samples, about 9.98 ms a read.
constexpr std::size_t kChunk = kRate / 100;  // 10 ms reads bound the timing's jitter

pa_sample_spec Spec() {
  pa_sample_spec spec{};
  spec.format = PA_SAMPLE_FLOAT32NE;
  spec.rate = kRate;
  spec.channels = 1;
  return spec;
}

struct Recorder {
  std::vector<float> samples;
  double start_ms = 0;  // the first sample's time on the steady clock
  std::string error;
};

// Takes a copy so that sorting leaves the caller's list alone; for an even count it gives the
// upper middle, and for none it gives 0.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Each read tells when its samples were taken: the time of the read less the
// server's latency for what it still holds, less the samples read so far. The
// median over the reads is the first sample's time.
void Record(const std::string& device, const char* role, double seconds, Clock::time_point zero,
            Recorder& out) {
  const pa_sample_spec spec = Spec();
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<uint32_t>(-1);
  // One chunk per fragment (880 bytes), so that each read can return as soon as 10 ms have
  // arrived; a maxlength of all ones leaves the buffer limit to the server.
  attr.fragsize = static_cast<uint32_t>(kChunk * sizeof(float));
  int error = 0;
  pa_simple* stream =
      pa_simple_new(nullptr, "Lumiglow", PA_STREAM_RECORD,
                    device.empty() ? nullptr : device.c_str(), role, &spec, nullptr, &attr, &error);
  if (!stream) {
    out.error = std::string("cannot record ") + (device.empty() ? "the default input" : device) +
                ": " + pa_strerror(error);
    return;
  }
  // Reads come in whole chunks, so the recording can pass total: 2 s gives 44100, which is reached
  // after 201 reads with 44220 samples.
  const std::size_t total = static_cast<std::size_t>(seconds * kRate);
  std::vector<double> starts;
  std::vector<float> chunk(kChunk);
  while (out.samples.size() < total) {
    if (pa_simple_read(stream, chunk.data(), chunk.size() * sizeof(float), &error) < 0) {
      out.error = std::string("recording stopped: ") + pa_strerror(error);
      break;
    }
    const double now_ms = std::chrono::duration<double, std::milli>(Clock::now() - zero).count();
    const pa_usec_t latency = pa_simple_get_latency(stream, &error);
    out.samples.insert(out.samples.end(), chunk.begin(), chunk.end());
    // The count already includes this chunk, so the subtraction reaches back to the first sample:
    // a read at 1000 ms with 20 ms of latency and 2205 samples (100 ms) gives 880 ms.
    starts.push_back(now_ms - static_cast<double>(latency) / 1000.0 -
                     1000.0 * static_cast<double>(out.samples.size()) / kRate);
  }
  // If the first read failed, starts is empty and the start is 0.
  out.start_ms = Median(starts);
  pa_simple_free(stream);
}

std::string Play(const std::string& sink, const std::vector<float>& sound) {
  const pa_sample_spec spec = Spec();
  int error = 0;
  pa_simple* stream =
      pa_simple_new(nullptr, "Lumiglow", PA_STREAM_PLAYBACK, sink.empty() ? nullptr : sink.c_str(),
                    "calibration clicks", &spec, nullptr, nullptr, &error);
  if (!stream)
    return std::string("cannot play into ") + (sink.empty() ? "the default output" : sink) + ": " +
           pa_strerror(error);
  std::string failure;
  // The drain blocks until the server has played everything, so Play returns after the last click;
  // a failed write skips the drain, and the write's error code is the one reported.
  if (pa_simple_write(stream, sound.data(), sound.size() * sizeof(float), &error) < 0 ||
      pa_simple_drain(stream, &error) < 0)
    failure = std::string("cannot play the clicks: ") + pa_strerror(error);
  pa_simple_free(stream);
  return failure;
}

}  // namespace

ClickRecordings PlayAndRecord(const std::string& sink, const std::string& microphone,
                              const std::vector<float>& sound, double seconds) {
  const auto zero = Clock::now();
  const std::string monitor = sink.empty() ? std::string("@DEFAULT_MONITOR@") : sink + ".monitor";
  Recorder heard_out, heard_room;
  std::thread monitor_thread(
      [&] { Record(monitor, "calibration monitor", seconds, zero, heard_out); });
  std::thread microphone_thread(
      [&] { Record(microphone, "calibration microphone", seconds, zero, heard_room); });
  // The recordings open first, so the first click is not missed.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string played = Play(sink, sound);
  monitor_thread.join();
  microphone_thread.join();

  ClickRecordings result;
  // A playback failure comes first, then the monitor's, then the microphone's.
  result.error = !played.empty()            ? played
                 : !heard_out.error.empty() ? heard_out.error
                                            : heard_room.error;
  // Positive when the microphone's first sample came later: 305.7 against 300.2 gives 5.5 ms.
  result.microphone_start_ms = heard_room.start_ms - heard_out.start_ms;
  result.microphone_start =
      zero + std::chrono::duration_cast<Clock::duration>(
                 std::chrono::duration<double, std::milli>(heard_room.start_ms));
  result.monitor = std::move(heard_out.samples);
  result.microphone = std::move(heard_room.samples);
  return result;
}

}  // namespace lumiglow
