// The memory and speed of an offline render of a long sound file by the real
// program: its peak resident memory and cycles per second, printed beside the
// engine's own cycle cost.
#pragma once

#include <string>

namespace lumiglow::bench {

struct LongRender {
  int minutes = 0;
  double file_megabytes = 0.0;
  bool ended_well = false;
  double wall_seconds = 0.0;  // of the faster of two renders, the figures below too
  double other_wall_seconds = 0.0;
  double cpu_seconds = 0.0;
  double system_seconds = 0.0;  // of cpu_seconds
  long major_faults = 0;        // pages that came from the disk
  long involuntary_switches = 0;
  double machine_busy = 0.0;  // share of all cores busy during the render, this one included
  double peak_megabytes = 0.0;
  double warm_up_seconds = -1.0;  // the read before the timed render; below 0 when it failed
  std::string failure;            // why nothing was measured
};

// Writes LUMIGLOW_RENDER_MINUTES (default 120) of 44.1 kHz stereo WAV, renders
// it twice, keeps the faster render's figures and removes it. Run it while this
// process is still small: a child's peak memory counts what it shared with this
// process before it started the program.
LongRender MeasureLongRender();
// `engine_cycle_ns`: one engine cycle's work alone, as measured in-process.
void PrintLongRender(const LongRender& render, double engine_cycle_ns);

}  // namespace lumiglow::bench
