/*
 * Measures how far the program's lighting frames fall from clicks heard in a simulated room. A
 * private server links sink `spk` to sink `room` through a loopback delayed by `late_ms`, standing
 * in for the air between speaker and microphone. The program first calibrates against that room,
 * then runs headless with a pseudo-terminal as its RS232 port. A reader thread collects the frames
 * while click trains are played into `spk` and recorded. Rising lit edges are then paired with
 * clicks heard on the room monitor, and with clicks on the speaker monitor minus the calibrated
 * output delay.
 */
#include "speaker_step_rig.h"

#include <signal.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include "engine/click_timing.h"
#include "platform/audio/pulse_click_run.h"
#include "pseudo_terminal.h"
#include "pulse_helpers.h"

namespace lumiglow::testing {
namespace {

using namespace std::chrono_literals;

// Clicks are 450 ms apart or more: a lighting frame this near is the click's.
constexpr double kPairWindowMs = 200;

// `at` is when a read returned, so all frames parsed from one read share a time.
struct Frame {
  Clock::time_point at;
  bool lit = false;  // any channel on
};

// Whole serial frames (0xFF, 18 channel bytes, brightness, step) as they arrive.
std::vector<Frame> ReadFrames(PseudoTerminal& pty, const std::atomic<bool>& running,
                              std::atomic<bool>& first) {
  std::vector<Frame> frames;
  std::vector<uint8_t> pending;
  while (running) {
    // A byte other than 0xFF at the front is dropped until a frame start lines up. After a partial
    // frame such as [0x05, 0xFF, …], parsing resumes at the 0xFF.
    const std::vector<uint8_t> bytes = pty.Read(21, 20);
    const auto at = Clock::now();
    pending.insert(pending.end(), bytes.begin(), bytes.end());
    while (pending.size() >= 21) {
      if (pending[0] != 0xFF) {
        pending.erase(pending.begin());
        continue;
      }
      Frame frame{at, false};
      for (int c = 1; c <= 18; ++c) frame.lit = frame.lit || pending[c] != 0;
      frames.push_back(frame);
      // Set once the first whole frame arrives, telling the main thread that the program is
      // running.
      first = true;
      pending.erase(pending.begin(), pending.begin() + 21);
    }
  }
  return frames;
}

double FigureAfter(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  // Gives -1 when the label is missing. Otherwise it gives the number that follows, e.g. "output
  // delay 85" gives 85, or 0 if no number follows.
  return at == std::string::npos ? -1 : std::atof(text.c_str() + at + label.size());
}

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

SpeakerStep MeasureSpeakerStep(const std::string& binary, int late_ms, int trains) {
  SpeakerStep result;
  PrivatePulseServer server(
      {"module-null-sink sink_name=spk", "module-null-sink sink_name=room",
       "module-loopback source=spk.monitor sink=room latency_msec=" + std::to_string(late_ms)});
  if (!server.Start()) {
    result.why = "the private sound server did not start";
    return result;
  }
  std::this_thread::sleep_for(1s);  // the loopback settles on its latency
  TempFolder dir;
  const std::string data = dir.Folder() + "data";

  const std::optional<std::string> calibration = RunCommand(
      "PULSE_SERVER='" + server.Address() + "' '" + binary +
      "' --calibrate --output spk --microphone room.monitor --data-dir '" + data + "' 2>&1");
  if (!calibration) {
    result.why = "the calibration failed";
    return result;
  }
  result.calibration = *calibration;
  // Truncated to whole milliseconds; -1 if the calibration printed no such figure.
  result.output_delay_ms = static_cast<int>(FigureAfter(*calibration, "output delay "));
  result.calibrated_own_ms = FigureAfter(*calibration, "own latency ");

  PseudoTerminal pty;
  if (!pty.Ok()) {
    result.why = "no pseudo-terminal";
    return result;
  }
  // Appending the RS232 line makes the headless run open the pseudo-terminal. The file is created
  // if the calibration left none.
  std::ofstream(data + "/setting.dat", std::ios::binary | std::ios::app)
      << "RS232 = " << pty.Path() << "\r\n";
  std::atomic<bool> running{true};
  std::atomic<bool> first_frame{false};
  std::vector<Frame> frames;
  // The reader starts before the program, so no early frame is missed. `frames` is read only after
  // `join`.
  std::thread port_reader([&] { frames = ReadFrames(pty, running, first_frame); });
  // The calibration's own settings: manual thresholds of 1, so each click
  // lights channels and the quiet between them none.
  std::string thresholds = "1";
  // Builds 18 entries, "1,1,…,1".
  for (int c = 2; c <= 18; ++c) thresholds += ",1";
  Subprocess program({binary, "--headless", "--input", "pulse:spk.monitor", "--mode", "1",
                      "--thresholds", thresholds, "--data-dir", data},
                     {{"PULSE_SERVER", server.Address()}, {"LC_ALL", "C.UTF-8"}});

  ClickRecordings heard;
  std::vector<double> played_ms;  // the train's own times; the rig finds them
  std::vector<float> sound;
  for (int t = 0; t < trains; ++t) {
    const std::vector<float> train = ClickTrain(played_ms);
    sound.insert(sound.end(), train.begin(), train.end());
  }
  const bool started = program.Started();
  if (started) {
    // The first frame means the program runs; its capture gets a moment more.
    const auto give_up = Clock::now() + 20s;
    while (!first_frame && Clock::now() < give_up) std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(1500ms);
    ScopedEnv pulse("PULSE_SERVER", server.Address());
    heard = PlayAndRecord("spk", "room.monitor", sound,
                          static_cast<double>(sound.size()) / kClickRate + late_ms / 1000.0 + 0.6);
    program.Signal(SIGTERM);
    program.Wait(10000ms);
  }
  // The reader stops after its current read returns. It is joined before any return, since
  // destroying a joinable thread would terminate the process.
  running = false;
  port_reader.join();
  if (!started) {
    result.why = "the program did not start";
    return result;
  }
  if (!heard.error.empty()) {
    result.why = heard.error;
    return result;
  }

  // The frames that light a channel after dark ones.
  std::vector<Clock::time_point> lightings;
  // Only dark-to-lit transitions count, and starting at 1 means the first frame can never count.
  for (std::size_t k = 1; k < frames.size(); ++k)
    if (frames[k].lit && !frames[k - 1].lit) lightings.push_back(frames[k].at);
  const std::vector<double> clicks = FindClicks(heard.microphone);
  result.clicks = static_cast<int>(clicks.size());
  // Each click becomes a steady-clock time. The closest rising edge within ±200 ms gives the
  // offset, which is positive when the light came after the click. Clicks with no edge in range
  // are left out of `offsets_ms` but still counted in `clicks`.
  for (double click_ms : clicks) {
    const Clock::time_point click =
        heard.microphone_start + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double, std::milli>(click_ms));
    std::optional<double> nearest;
    for (Clock::time_point lit : lightings) {
      const double offset = Ms(lit - click);
      if (std::fabs(offset) <= kPairWindowMs &&
          (!nearest || std::fabs(offset) < std::fabs(*nearest)))
        nearest = offset;
    }
    if (nearest) result.offsets_ms.push_back(*nearest);
  }
  if (result.offsets_ms.empty()) {
    result.why = "no frame lit a channel near any of the " + std::to_string(result.clicks) +
                 " clicks (" + std::to_string(frames.size()) + " frames)";
    return result;
  }
  result.median_ms = MedianOf(result.offsets_ms);

  // The microphone recording started `microphone_start_ms` after the monitor recording, so
  // stepping back by it gives the monitor's start.
  const Clock::time_point monitor_start =
      heard.microphone_start -
      std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double, std::milli>(heard.microphone_start_ms));
  std::vector<double> own;
  for (double click_ms : FindClicks(heard.monitor)) {
    const Clock::time_point click =
        monitor_start + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double, std::milli>(click_ms));
    for (Clock::time_point lit : lightings) {
      // Subtracting the calibrated output delay leaves the program's own lag. The first edge in
      // the window is taken, not the nearest.
      const double lag = Ms(lit - click) - result.output_delay_ms;
      if (lag >= -kPairWindowMs && lag <= kPairWindowMs) {
        own.push_back(lag);
        break;
      }
    }
  }
  result.live_own_ms = MedianOf(own);
  return result;
}

}  // namespace lumiglow::testing
