#include "platform/audio/pulse_inputs.h"

#include <pulse/pulseaudio.h>

#include <functional>

namespace lumiglow {
namespace {

// One question to the server on a private main loop: `ask` starts the operation
// once the connection is ready, and its callback sets `done`.
struct Query {
  std::function<pa_operation*(pa_context*, Query*)> ask;
  std::string error;
  bool done = false;
};

void OnState(pa_context* context, void* query_pointer) {
  auto* query = static_cast<Query*>(query_pointer);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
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
  auto* query = static_cast<Query*>(query_pointer);
  query->error = "the sound server did not answer";
  query->done = true;
}

bool Run(Query& query, std::chrono::milliseconds timeout, std::string& error) {
  pa_mainloop* loop = pa_mainloop_new();
  if (!loop) {
    error = "out of memory";
    return false;
  }
  pa_mainloop_api* api = pa_mainloop_get_api(loop);
  struct timeval deadline {};
  pa_gettimeofday(&deadline);
  pa_timeval_add(&deadline, static_cast<pa_usec_t>(timeout.count()) * 1000);
  pa_time_event* timer = api->time_new(api, &deadline, OnDeadline, &query);
  pa_context* context = pa_context_new(api, "Lumiglow");
  if (!context) {
    query.error = "out of memory";
  } else {
    pa_context_set_state_callback(context, OnState, &query);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      query.error = std::string("no sound server is reachable (") +
                    pa_strerror(pa_context_errno(context)) + ")";
      query.done = true;
    }
    while (!query.done && pa_mainloop_iterate(loop, 1, nullptr) >= 0) {
    }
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

struct SourceList {
  Query* query;
  std::vector<PulseSourceInfo>* sources;
};

}  // namespace

bool ListPulseSources(std::vector<PulseSourceInfo>& sources, std::string& error,
                      std::chrono::milliseconds timeout) {
  sources.clear();
  Query query;
  SourceList list{&query, &sources};
  query.ask = [&list](pa_context* context, Query*) {
    return pa_context_get_source_info_list(
        context,
        [](pa_context*, const pa_source_info* info, int eol, void* list_pointer) {
          auto* list = static_cast<SourceList*>(list_pointer);
          if (eol < 0) {
            list->query->error = "the sound server did not list its sources";
            list->query->done = true;
          } else if (eol > 0) {
            list->query->done = true;
          } else if (info) {
            list->sources->push_back({info->name ? info->name : "",
                                      info->description ? info->description : "",
                                      info->monitor_of_sink != PA_INVALID_INDEX});
          }
        },
        &list);
  };
  if (Run(query, timeout, error)) return true;
  sources.clear();
  return false;
}

std::optional<bool> PulseServerHasOutput(std::chrono::milliseconds timeout) {
  Query query;
  bool has_output = false;
  struct Answer {
    Query* query;
    bool* has_output;
  } answer{&query, &has_output};
  query.ask = [&answer](pa_context* context, Query*) {
    return pa_context_get_server_info(
        context,
        [](pa_context*, const pa_server_info* info, void* answer_pointer) {
          auto* answer = static_cast<Answer*>(answer_pointer);
          *answer->has_output = info && info->default_sink_name && info->default_sink_name[0];
          answer->query->done = true;
        },
        &answer);
  };
  std::string error;
  if (!Run(query, timeout, error)) return std::nullopt;
  return has_output;
}

}  // namespace lumiglow
