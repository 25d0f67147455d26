#include "app/headless/headless_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "app/headless/device_startup.h"
#include "app/headless/headless_effects.h"
#include "app/headless/headless_startup.h"
#include "app/headless/input_message.h"
#include "app/headless/keyboard_startup.h"
#include "app/headless/lamp_line.h"
#include "app/headless/open_input.h"
#include "app/headless/source_chooser.h"
#include "app/headless/stderr_messages.h"
#include "app/headless/trace_writer.h"
#include "app/plot/show_plot.h"
#include "app/web/headless_control_events.h"
#include "engine/engine.h"
#include "engine/worker_thread.h"
#include "settings/input_setting.h"
#include "settings/pref_file.h"
#include "settings/settings_file.h"
#include "web/web_remote.h"

namespace lumiglow {
namespace {

std::atomic<bool> g_stop_requested{false};

void OnStopSignal(int) { g_stop_requested.store(true); }

// Ctrl+C, kill and a closed terminal all end the run through the close path.
// SA_RESTART: a signal must not turn into a failed write of the outputs.
void InstallStopSignals() {
  struct sigaction action{};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

// A reader that goes away (the lamps or the trace piped into `head`) then
// shows as a failed write (EPIPE), which ends the run through the close path,
// instead of a signal that ends the process on the spot.
void IgnoreBrokenPipes() {
  struct sigaction action{};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}

// A closed standard stream would hand its number to the next file opened (the
// trace), and the lamps would be written into it.
void KeepStandardStreamsOpen() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int null_fd = open("/dev/null", O_RDWR);
      if (null_fd >= 0 && null_fd != fd) close(null_fd);
    }
  }
}

// The cycle's outputs, trace row then lamps. Their first failure ends the run:
// quietly when the reader has gone away or a stop was asked for (a closed
// terminal fails the lamps), with one line and exit code 1 otherwise.
class CycleOutputs {
 public:
  CycleOutputs(TraceWriter& trace, bool live) : trace_(trace), lamps_(live) {}

  bool Write(int64_t cycle, int64_t t_ms, const Engine& engine) {
    if (!trace_.WriteCycle(cycle, t_ms, engine)) return Failed(trace_.FailureErrno(), trace_.Failure());
    if (!lamps_.Show(engine))
      return Failed(lamps_.FailureErrno(), std::string("cannot write the lamps to standard output: ") +
                                               std::strerror(lamps_.FailureErrno()));
    return true;
  }
  // After the run: the trace closed, and the exit code the outputs call for.
  int Finish() {
    if (!trace_.Close() && failure_.empty()) Failed(trace_.FailureErrno(), trace_.Failure());
    if (failure_.empty()) return 0;
    std::fprintf(stderr, "lumiglow: %s\n", failure_.c_str());
    return 1;
  }

 private:
  bool Failed(int error_number, const std::string& line) {
    if (error_number != EPIPE && !g_stop_requested && failure_.empty()) failure_ = line;
    return false;
  }

  TraceWriter& trace_;
  LampDisplay lamps_;
  std::string failure_;
};

}  // namespace

int RunHeadless(const HeadlessOptions& options) {
  KeepStandardStreamsOpen();
  IgnoreBrokenPipes();
  DeviceStartup devices;
  StderrMessages messages;
  if (!devices.RequirePortLibrary(messages)) return 0;

  std::string error;
  // Before entering the data folder: --input names files from where we started.
  // --input, else the INPUT key; with neither the input opening asks the server.
  const bool input_given = options.input_given || options.offline;
  const std::string settings_file =
      options.data_dir.empty() ? kSettingFile : options.data_dir + "/" + kSettingFile;
  OpenedInput input = OpenInput(
      input_given ? options.input : ReadInputSetting(settings_file).value_or(std::string()),
      options.offline, error);
  RecordingSource* source = input.source.get();
  if (!source) {
    std::fprintf(stderr, "lumiglow: %s\n", error.c_str());
    return 2;
  }
  TraceWriter trace;
  if (!options.trace_path.empty() && !trace.Open(options.trace_path, error)) {
    std::fprintf(stderr, "lumiglow: %s\n", error.c_str());
    return 2;
  }
  ShowPlot plot;
  if (!options.plot_path.empty() && !plot.Prepare(options.plot_path, error)) {
    std::fprintf(stderr, "lumiglow: %s\n", error.c_str());
    return 2;
  }

  Controls controls;
  Engine engine(controls);
  engine.SetRecordingSource(source);
  HeadlessSession session(engine);
  if (options.offline) {
    // A render analyses a file: it reads the data folder and writes nothing there.
    KeepPrefFilesUnchanged();
    session.thresholds.KeepInMemory();
  }
  // After the input and trace, whose names are relative to where we started.
  if (!EnterDataFolder(options, session.files, error)) {
    std::fprintf(stderr, "lumiglow: %s\n", error.c_str());
    return 2;
  }
  HeadlessEffects effects(engine, session.files, session.texts);
  session.context.effects = &effects.Operations();
  devices.Prepare(engine);
  // The serial scan runs while the settings file is open, with its RS232 text.
  session.serial_scan = [&devices](const std::string& rs232) { devices.ScanSerialPorts(rs232); };
  // A stop asked for during start-up still leaves through the close path.
  InstallStopSignals();
  RunStartupFileSteps(session, options);
  effects.ConnectStage();
  KeyboardPlaces keyboard_places;
  keyboard_places.language = session.files.LanguageName.Get();
  keyboard_places.offline = options.offline;
  KeyboardStartup keyboard(engine, options.keyboard ? 1 : controls.State(ctl::kKeyboardButton),
                           keyboard_places);
  SayInput(input, controls.Text(ctl::kLanguageBox));
  source->StartRecording();
  devices.SetOutputDelay(session.control_settings.OUT_DELAY);
  devices.SetDmx(session.control_settings.dmx);
  devices.Start(static_cast<uint16_t>(session.early.VID), static_cast<uint16_t>(session.early.PID));

  CycleOutputs outputs(trace, !options.offline);
  const long long limit = options.cycles.value_or(-1);
  int64_t cycle = 0;
  if (options.offline || limit == 0) {
    // A live run of no cycles has nothing to start the worker for.
    engine.ResetBands();
    ApplyStartupLanguage(session);
    while (!g_stop_requested && cycle != limit) {
      engine.WorkerCycle();
      ++cycle;
      if (!outputs.Write(cycle, cycle * 50, engine)) break;
      plot.AddCycle(engine);
      if (input.clip && input.clip->Finished()) break;
    }
  } else {
    const std::string heard = InputMessageLine(
        input, ReadInputMessageTexts(controls.Text(ctl::kLanguageBox) + ".lng"));
    std::string web_error;
    const std::optional<WebAddress> web_address = ChooseWebAddress(options.web, web_error);
    // The page's source box, for a live capture: the server's sources listed
    // while a page is open, and the user's choice followed and kept.
    std::unique_ptr<SourceChooser> sources;
    if (web_address && input.pulse)
      sources = std::make_unique<SourceChooser>(controls, session.texts, input.pulse,
                                                InputChoiceText(input.choice), input_given);
    const HeadlessControlParts parts{keyboard, devices, sources.get()};
    WebRemote web(engine, sources ? std::string() : heard,
                  [&](int number) { RunHeadlessControlEvent(session, parts, number); });
    if (web_address) web.Start(*web_address, web_error);
    if (!web_error.empty()) std::fprintf(stderr, "lumiglow: %s\n", web_error.c_str());
    const auto started = std::chrono::steady_clock::now();
    std::atomic<bool> worker_done{false};
    WorkerThread worker;
    worker.Start(engine, [&] {
      ++cycle;
      const auto t_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();
      const bool more = outputs.Write(cycle, t_ms, engine) && !g_stop_requested && cycle != limit;
      web.PublishFrame();
      if (!more) worker_done = true;
      return more;
    });
    engine.ResetBands();
    ApplyStartupLanguage(session);
    if (sources) sources->Retell();
    // The main thread carries out the web remote's commands, as a window would.
    while (web.Running() && !worker_done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (sources) sources->Tick(web.Server().Viewers() > 0);
      web.Service();
    }
    worker.Wait();
    web.Stop();
  }
  const int exit_code = outputs.Finish();
  if (!plot.Write(engine, error)) std::fprintf(stderr, "lumiglow: %s\n", error.c_str());
  // As closing the window: save, put the user's lock states back, then all off.
  LeaveThroughClose(session, cycle > 0);
  keyboard.RestoreOnExit();
  devices.Exit();
  return exit_code;
}

}  // namespace lumiglow
