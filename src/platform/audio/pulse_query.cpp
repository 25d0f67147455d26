/*
 * Runs one request against a Pulse server on a private main loop iterated on the caller's thread.
 * The state callback starts the request through ask once the connection is ready. The answer's
 * callbacks, a connection failure or the deadline timer set done, which ends the loop, and any
 * text left in error makes RunPulseQuery return false.
 */
#include "platform/audio/pulse_query.h"

namespace lumiglow {
namespace {

void OnState(pa_context* context, void* query_pointer) {
  auto* query = static_cast<PulseQuery*>(query_pointer);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
      // Dropping the operation reference does not cancel the operation; its callback still fires.
      if (pa_operation* op = query->ask(context, query)) {
        pa_operation_unref(op);
      } else {
        query->error = "the sound server did not answer the question";
        query->done = true;
      }
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      query->error = std::string("no sound server is reachable (") +
                     pa_strerror(pa_context_errno(context)) + ")";
      query->done = true;
      break;
    default:
      break;
  }
}

void OnDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* query_pointer) {
  auto* query = static_cast<PulseQuery*>(query_pointer);
  query->error = "the sound server did not answer";
  query->done = true;
}

}  // namespace

bool RunPulseQuery(PulseQuery& query, std::chrono::milliseconds timeout, std::string& error) {
  pa_mainloop* loop = pa_mainloop_new();
  if (!loop) {
    error = "out of memory";
    return false;
  }
  pa_mainloop_api* api = pa_mainloop_get_api(loop);
  struct timeval deadline {};
  pa_gettimeofday(&deadline);
  // Milliseconds to microseconds: 5000 ms adds 5,000,000 µs to the current time.
  pa_timeval_add(&deadline, static_cast<pa_usec_t>(timeout.count()) * 1000);
  pa_time_event* timer = api->time_new(api, &deadline, OnDeadline, &query);
  pa_context* context = pa_context_new(api, "Lumiglow");
  if (!context) {
    query.error = "out of memory";
  } else {
    pa_context_set_state_callback(context, OnState, &query);
    // No autospawn: an absent server is reported, not started.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      query.error = std::string("no sound server is reachable (") +
                    pa_strerror(pa_context_errno(context)) + ")";
      query.done = true;
    }
    // Blocks until an event arrives; a negative return also ends the loop, even without done.
    while (!query.done && pa_mainloop_iterate(loop, 1, nullptr) >= 0) {
    }
    // Cleared before the disconnect so that the resulting terminated state cannot reach OnState
    // and mark an answered query as failed.
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
  }
  api->time_free(timer);
  pa_mainloop_free(loop);
  if (!query.error.empty()) {
    error = query.error;
    return false;
  }
  return true;
}

}  // namespace lumiglow
