/*
 * Plays a Signal through PulseAudio's threaded main loop. Start connects a context, and the
 * context's ready callback creates and connects a 22050 Hz mono float stream. Start then waits
 * under the loop lock until that stream is ready or fails. The server calls OnWrite on the loop
 * thread for more data: it fills the block from the Signal, writes it, and passes the write time
 * and the server's latency back through Written. Stop tears down in reverse, clearing callbacks
 * first so that none reaches this object afterwards.
 */
#include "pulse_player.h"

#include <vector>

namespace lumiglow::bench {

bool PulsePlayer::Start(std::string& error) {
  loop_ = pa_threaded_mainloop_new();
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Lumiglow bench player");
  pa_context_set_state_callback(context_, OnContextState, this);
  // The lock is taken before connecting, so no callback can signal before the wait below starts,
  // and the wake-up is not lost.
  pa_threaded_mainloop_lock(loop_);
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
      pa_threaded_mainloop_start(loop_) < 0) {
    pa_threaded_mainloop_unlock(loop_);
    error = "cannot reach the sound server";
    return false;
  }
  // The deadline is checked again only when a callback wakes the wait.
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!failed_ && (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) &&
         Clock::now() < deadline) {
    pa_threaded_mainloop_wait(loop_);  // woken by the state callbacks
  }
  const bool ready = stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
  pa_threaded_mainloop_unlock(loop_);
  if (!ready) error = "cannot play into sink '" + sink_ + "'";
  return ready;
}

void PulsePlayer::Stop() {
  if (!loop_) return;
  pa_threaded_mainloop_lock(loop_);
  if (stream_) {
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
  // The loop must be unlocked before it is stopped.
  pa_threaded_mainloop_unlock(loop_);
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
}

void PulsePlayer::OnContextState(pa_context* context, void* self_pointer) {
  auto* self = static_cast<PulsePlayer*>(self_pointer);
  const pa_context_state_t state = pa_context_get_state(context);
  if (state == PA_CONTEXT_READY && !self->stream_) {
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, 22050, 1};
    self->stream_ = pa_stream_new(context, "bench signal", &format, nullptr);
    pa_stream_set_state_callback(self->stream_, OnStreamState, self);
    pa_stream_set_write_callback(self->stream_, OnWrite, self);
    pa_buffer_attr attr{};
    // -1 leaves these sizes to the server; only tlength follows buffer_. For example, 20 ms is 441
    // samples of 4 bytes, so 1764 bytes.
    attr.maxlength = attr.prebuf = attr.minreq = attr.fragsize = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(
        static_cast<pa_usec_t>(std::chrono::microseconds(self->buffer_).count()), &format));
    // Timing updates, so that each write learns when its samples will sound.
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(self->stream_, self->sink_.c_str(), &attr, flags, nullptr,
                                   nullptr) < 0)
      self->failed_ = true;
  } else if (!PA_CONTEXT_IS_GOOD(state)) {
    self->failed_ = true;
  }
  // Wakes Start's wait on every context change, so it checks the state again.
  pa_threaded_mainloop_signal(self->loop_, 0);
}

void PulsePlayer::OnStreamState(pa_stream* stream, void* self_pointer) {
  auto* self = static_cast<PulsePlayer*>(self_pointer);
  if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) self->failed_ = true;
  pa_threaded_mainloop_signal(self->loop_, 0);
}

void PulsePlayer::OnWrite(pa_stream* stream, size_t bytes, void* self_pointer) {
  auto* self = static_cast<PulsePlayer*>(self_pointer);
  // The stream is mono float, so each 4 bytes hold one sample.
  const std::size_t count = bytes / sizeof(float);
  std::vector<float> samples(count);
  self->signal_.Fill(samples.data(), count, self->next_sample_);
  pa_stream_write(stream, samples.data(), count * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
  const auto now = Clock::now();
  // For a playback stream: how long until the last sample written sounds.
  pa_usec_t latency = 0;
  int negative = 0;
  auto last_sounds = now;
  if (pa_stream_get_latency(stream, &latency, &negative) == 0) {
    const auto span = std::chrono::microseconds(static_cast<int64_t>(latency));
    // A negative latency means the last sample has already sounded. Without a report, last_sounds
    // stays at now.
    last_sounds = negative ? now - span : now + span;
  }
  self->signal_.Written(self->next_sample_, count, now, last_sounds);
  // This is advanced after Written, so Written gets the first sample index of this block.
  self->next_sample_ += count;
}

}  // namespace lumiglow::bench
