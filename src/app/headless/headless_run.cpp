#include "app/headless/headless_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "app/core/core_actions.h"
#include "app/core/data_folder_seed.h"
#include "app/core/input_message.h"
#include "app/core/open_input.h"
#include "app/core/program_core.h"
#include "app/core/source_chooser.h"
#include "app/core/stderr_messages.h"
#include "app/headless/lamp_line.h"
#include "app/headless/trace_writer.h"
#include "app/plot/show_plot.h"
#include "engine/engine.h"
#include "engine/worker_thread.h"
#include "settings/input_setting.h"
#include "settings/languages.h"
#include "settings/pref_file.h"
#include "settings/settings_file.h"
#include "texts/terminal_lines.h"
#include "web/web_address.h"
#include "web/web_remote.h"

namespace lumiglow {
namespace {

std::atomic<bool> g_stop_requested{false};

void OnStopSignal(int) {
  g_stop_requested.store(true);
}

// Ctrl+C, kill and a closed terminal all end the run through the close path.
// SA_RESTART: a signal must not turn into a failed write of the outputs.
void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

// A reader that goes away (the lamps or the trace piped into `head`) then
// shows as a failed write (EPIPE), which ends the run through the close path,
// instead of a signal that ends the process on the spot.
void IgnoreBrokenPipes() {
  struct sigaction action {};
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
    if (!trace_.WriteCycle(cycle, t_ms, engine))
      return Failed(trace_.FailureErrno(), trace_.Failure());
    if (!lamps_.Show(engine))
      return Failed(lamps_.FailureErrno(),
                    std::string("cannot write the lamps to standard output: ") +
                        std::strerror(lamps_.FailureErrno()));
    return true;
  }
  // After the run: the trace closed, and the exit code the outputs call for.
  int Finish() {
    if (!trace_.Close() && failure_.empty()) Failed(trace_.FailureErrno(), trace_.Failure());
    if (failure_.empty()) return 0;
    SayOnTerminal(failure_);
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

// The face of a run without a window: the lamps on the terminal, the trace
// and the picture; the worker started live, or the cycles run here as fast as
// they go (offline, or a live run of no cycles).
class HeadlessFace : public ProgramFace {
 public:
  // `web_address`: where the remote listens, as the command line or setting.dat
  // chose; `web_error` why it cannot, said when the worker starts.
  HeadlessFace(const ProgramOptions& options, ProgramCore& core, CoreActions& actions,
               std::string program_folder, TraceWriter& trace,
               std::optional<WebAddress> web_address, std::string web_error)
      : options_(options),
        core_(core),
        actions_(actions),
        program_folder_(std::move(program_folder)),
        web_address_(std::move(web_address)),
        web_error_(std::move(web_error)),
        outputs_(trace, !options.offline) {}

  std::string ProgramFolder() const override { return program_folder_; }
  void ShowMissingLibrary(const std::string& title, const std::string& text) override {
    messages_.ShowMessage(MessageIcon::kWarning, title, text);
  }
  // Nothing moves a window that is not there: the place as read is kept.
  WindowPosition Position() const override { return {core_.Early().X_form, core_.Early().Y_form}; }
  void OnStartupStep(FaceStep step, const EarlySettings&) override {
    if (step == FaceStep::kWorker && !SteppedHere()) StartWorker();
  }

  // After start-up: the cycles, until the last one, a stop, or a failed output.
  void Run(ShowPlot& plot) {
    if (SteppedHere()) {
      Engine& engine = core_.LightEngine();
      while (!g_stop_requested && cycle_ != limit_) {
        engine.WorkerCycle();
        ++cycle_;
        if (!outputs_.Write(cycle_, cycle_ * 50, engine)) break;
        plot.AddCycle(engine);
        const OpenedInput& input = actions_.Input();
        if (input.clip && input.clip->Finished()) break;
      }
      return;
    }
    SourceChooser* sources = web_ && actions_.Input().pulse ? actions_.Sources() : nullptr;
    // The main thread carries out the web remote's commands, as a window would.
    while (web_ && web_->Running() && !worker_done_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (sources) sources->Tick(web_->Server().Viewers() > 0);
      web_->Service();
    }
    worker_.Wait();
    if (web_) web_->Stop();
  }

  int64_t Cycles() const { return cycle_; }
  int Finish() { return outputs_.Finish(); }

 private:
  // A live run of no cycles has nothing to start the worker for.
  bool SteppedHere() const { return options_.offline || limit_ == 0; }

  void StartWorker() {
    Engine& engine = core_.LightEngine();
    Controls& controls = core_.Ui();
    std::string& web_error = web_error_;
    if (web_address_) {
      // With the page's source box the page names what is heard itself.
      const std::string heard =
          actions_.Sources() && actions_.Input().pulse
              ? std::string()
              : InputMessageLine(
                    actions_.Input(),
                    ReadInputMessageTexts(ChosenLanguage(controls).value_or("") + ".lng"));
      web_ = std::make_unique<WebRemote>(engine, heard, [this, &controls](int number) {
        const bool box = controls.Kind(number) == ControlKind::kComboBox;
        core_.RouteControlEvent(*this, ControlEvent{number, box});
      });
      web_->Start(*web_address_, web_error);
    }
    if (!web_error.empty()) SayOnTerminal(web_error);
    const auto started = std::chrono::steady_clock::now();
    worker_.Start(engine, [this, started, &engine] {
      ++cycle_;
      const auto t_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();
      const bool more =
          outputs_.Write(cycle_, t_ms, engine) && !g_stop_requested && cycle_ != limit_;
      if (web_) web_->PublishFrame();
      if (!more) worker_done_ = true;
      return more;
    });
  }

  const ProgramOptions& options_;
  ProgramCore& core_;
  CoreActions& actions_;
  std::string program_folder_;
  std::optional<WebAddress> web_address_;
  std::string web_error_;
  StderrMessages messages_;
  CycleOutputs outputs_;
  const long long limit_ = options_.cycles.value_or(-1);
  int64_t cycle_ = 0;
  std::unique_ptr<WebRemote> web_;
  WorkerThread worker_;
  std::atomic<bool> worker_done_{false};
};

// Makes the data folder the current directory; returns it with its final
// slash, or nothing with `error` set when it cannot be entered.
std::optional<std::string> EnterDataFolder(const std::string& data_dir, std::string& error) {
  if (chdir(data_dir.c_str()) != 0) {
    error = "cannot use data folder '" + data_dir + "': " + std::strerror(errno);
    return std::nullopt;
  }
  char cwd[PATH_MAX];
  std::string folder = getcwd(cwd, sizeof cwd) ? cwd : data_dir;
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

int RunHeadless(const ProgramOptions& options) {
  KeepStandardStreamsOpen();
  IgnoreBrokenPipes();

  std::string error;
  // Before entering the data folder: --input names files from where we started.
  // --input, else the INPUT key; with neither the input opening asks the server.
  // A bad input ends the run here, before anything is read or written.
  const bool input_given = options.input_given || options.offline;
  const std::string settings_file =
      options.data_dir.empty() ? kSettingFile : options.data_dir + "/" + kSettingFile;
  OpenedInput input = OpenInput(
      input_given ? options.input : ReadInputSetting(settings_file).value_or(std::string()),
      options.offline, error);
  if (!input.source) {
    SayOnTerminal(error);
    return 2;
  }
  ShowPlot plot;
  if (!options.plot_path.empty() && !plot.Prepare(options.plot_path, error)) {
    SayOnTerminal(error);
    return 2;
  }
  plot.SetSource(options.input);
  TraceWriter trace;
  if (!options.trace_path.empty() && !trace.Open(options.trace_path, error)) {
    SayOnTerminal(error);
    return 2;
  }
  // After the input and trace, whose names are relative to where we started.
  const std::optional<std::string> program_folder = EnterDataFolder(options.data_dir, error);
  if (!program_folder) {
    SayOnTerminal(error);
    return 2;
  }
  // A render analyses a file: it reads the data folder and writes nothing there.
  if (options.offline) KeepPrefFilesUnchanged();

  CoreActionsOptions steps_options;
  steps_options.input_given = input_given;
  steps_options.offline = options.offline;
  steps_options.usb_poll_thread = true;
  steps_options.quiet_hotkeys = !options.verbose;
  // The page's source box, for a live capture: the server's sources listed
  // while a page is open, and the user's choice followed and kept.
  std::string web_error;
  std::optional<WebAddress> web_address;
  if (!options.offline) web_address = ChooseWebAddress(options.web, web_error);
  steps_options.source_box = input.pulse && web_address.has_value();
  CoreActions steps(steps_options);
  steps.UseInput(std::move(input));
  steps.UseDdpForRun(options.ddp);
  ProgramCore core(steps);
  HeadlessFace face(options, core, steps, *program_folder, trace, std::move(web_address),
                    std::move(web_error));

  StartValues values;
  values.light_mode = options.mode;
  values.level = options.level;
  values.agc = options.agc;
  values.effect = options.effect;
  values.thresholds = options.thresholds;
  values.invert = options.invert;
  values.keyboard = options.keyboard;
  if (options.first_preset) UseFirstPreset(values);
  // A stop asked for during start-up still leaves through the close path.
  InstallStopSignals();
  if (!core.StartUp(face, values)) {
    core.Release();
    return 0;  // no port library: the warning was shown, nothing saved
  }
  face.Run(plot);

  const int exit_code = face.Finish();
  if (!plot.Write(core.LightEngine(), error)) SayOnTerminal(error);
  // As closing the window: save, put the user's lock states back, then all off.
  core.SaveOnClose(face.Position(), face.Cycles() > 0);
  core.SendAllOffOnce();
  core.Release();
  return exit_code;
}

}  // namespace lumiglow
