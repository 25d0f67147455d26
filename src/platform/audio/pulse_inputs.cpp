/*
 * Two one-shot look-ups on RunPulseQuery. Each callback is a capture-less lambda, since it must
 * convert to a C function pointer, so it reaches the query and the result through a small struct
 * passed as the userdata pointer.
 */
#include "platform/audio/pulse_inputs.h"

#include <pulse/pulseaudio.h>

#include "platform/audio/pulse_query.h"

namespace lumiglow {
namespace {

struct SourceList {
  PulseQuery* query;
  std::vector<PulseSourceInfo>* sources;
};

}  // namespace

bool ListPulseSources(std::vector<PulseSourceInfo>& sources, std::string& error,
                      std::chrono::milliseconds timeout) {
  sources.clear();
  PulseQuery query;
  SourceList list{&query, &sources};
  query.ask = [&list](pa_context* context, PulseQuery*) {
    return pa_context_get_source_info_list(
        context,
        [](pa_context*, const pa_source_info* info, int eol, void* list_pointer) {
          auto* list = static_cast<SourceList*>(list_pointer);
          // The list callback runs once per source with eol 0, then once more with eol above 0 at
          // the end, or with eol below 0 on failure; a null name or description becomes an empty
          // string.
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
  if (RunPulseQuery(query, timeout, error)) return true;
  // A failure after some sources arrived leaves none behind.
  sources.clear();
  return false;
}

std::optional<bool> PulseServerHasOutput(std::chrono::milliseconds timeout) {
  PulseQuery query;
  bool has_output = false;
  struct Answer {
    PulseQuery* query;
    bool* has_output;
  } answer{&query, &has_output};
  query.ask = [&answer](pa_context* context, PulseQuery*) {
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
  // The reason is dropped; the caller only learns that no answer came.
  if (!RunPulseQuery(query, timeout, error)) return std::nullopt;
  return has_output;
}

}  // namespace lumiglow
