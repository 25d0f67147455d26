/*
 * Finds how late the output behind a monitor source plays, through a chain of look-ups on one
 * PulseQuery: the source by name, then its sink by index, then the sink's card by index, each
 * started from the previous one's callback. The query ends when pending falls to zero, and a value
 * comes back only if the sink answered.
 */
#include "platform/audio/pulse_sink_latency.h"

#include "platform/audio/pulse_query.h"

namespace lumiglow {
namespace {

// The three look-ups in a row: the source, the output it monitors, the card
// port that output plays through. `pending` counts the operations still open.
struct LatencyAnswer {
  PulseQuery* query = nullptr;
  SinkLatency latency;
  std::string port;
  bool monitor = false;
  int pending = 0;
};

void Finish(LatencyAnswer* answer) {
  // Each child is started from its parent's item callback, before the parent's end call, so the
  // count cannot reach zero early: source 1, sink asked 2, source ends 1, card asked 2, sink ends
  // 1, card ends 0.
  if (--answer->pending == 0) answer->query->done = true;
}

void Ask(LatencyAnswer* answer, pa_operation* op) {
  // An operation that failed to start is not counted, since no end call will come for it.
  if (!op) return;
  ++answer->pending;
  pa_operation_unref(op);
}

void OnCard(pa_context*, const pa_card_info* info, int eol, void* pointer) {
  auto* answer = static_cast<LatencyAnswer*>(pointer);
  // A failed list (eol below 0) also finishes, leaving what was gathered so far.
  if (eol != 0) return Finish(answer);
  if (!info) return;
  for (uint32_t i = 0; i < info->n_ports; ++i) {
    const pa_card_port_info* port = info->ports[i];
    // Only the port the sink plays through gives its offset; otherwise the offset stays 0.
    if (port && port->name && answer->port == port->name)
      answer->latency.port_offset_us = port->latency_offset;
  }
}

void OnSink(pa_context* context, const pa_sink_info* info, int eol, void* pointer) {
  auto* answer = static_cast<LatencyAnswer*>(pointer);
  if (eol != 0) return Finish(answer);
  if (!info) return;
  answer->monitor = true;
  answer->latency.sink = info->name ? info->name : "";
  answer->latency.latency_us = static_cast<int64_t>(info->latency);
  if (info->active_port && info->active_port->name && info->card != PA_INVALID_INDEX) {
    answer->port = info->active_port->name;
    Ask(answer, pa_context_get_card_info_by_index(context, info->card, OnCard, answer));
  }
}

void OnSource(pa_context* context, const pa_source_info* info, int eol, void* pointer) {
  auto* answer = static_cast<LatencyAnswer*>(pointer);
  if (eol != 0) return Finish(answer);
  if (info && info->monitor_of_sink != PA_INVALID_INDEX)
    Ask(answer, pa_context_get_sink_info_by_index(context, info->monitor_of_sink, OnSink, answer));
}

}  // namespace

std::optional<SinkLatency> QueryMonitoredSinkLatency(const std::string& monitor_source,
                                                     std::chrono::milliseconds timeout) {
  PulseQuery query;
  LatencyAnswer answer;
  answer.query = &query;
  query.ask = [&](pa_context* context, PulseQuery*) {
    pa_operation* op =
        pa_context_get_source_info_by_name(context, monitor_source.c_str(), OnSource, &answer);
    // Counted here rather than with Ask, which would drop the reference that OnState drops as
    // well.
    if (op) ++answer.pending;
    return op;
  };
  std::string error;
  if (!RunPulseQuery(query, timeout, error) || !answer.monitor) return std::nullopt;
  return answer.latency;
}

}  // namespace lumiglow
