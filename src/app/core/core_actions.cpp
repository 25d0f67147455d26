#include "app/core/core_actions.h"

#include <cstdio>

#include "app/core/calibrate.h"
#include "app/core/effects_startup.h"
#include "app/core/input_choice.h"
#include "app/core/input_message.h"
#include "app/core/server_delay.h"
#include "app/core/source_chooser.h"
#include "app/core/threshold_store.h"
#include "outputs/keyboard_leds.h"
#include "outputs/output_stage.h"
#include "outputs/serial_link.h"
#include "outputs/usb_link.h"
#include "platform/audio/pulse_source.h"
#include "settings/languages.h"
#include "settings/output_boxes.h"
#include "settings/pref_number.h"
#include "settings/presets.h"
#include "settings/saving_sequences.h"
#include "texts/cp1251.h"
#include "texts/terminal_lines.h"

namespace lumiglow {

struct CoreActions::Session {
  Session(AppContext& app, const CoreActionsOptions& options)
      : effects(app.engine, app.files, app.ui_texts, options.messages),
        thresholds(app.controls, app.engine.State()),
        context{app.engine, app.files, app.ui_texts, tray_menu, thresholds, &effects.Operations()} {
    if (options.offline) thresholds.KeepInMemory();
    EngineHooks hooks = app.engine.Hooks();
    hooks.thresholds = &thresholds;
    app.engine.SetHooks(hooks);
    effects.ConnectStage();
  }

  EffectsStartup effects;
  ThresholdStore thresholds;
  TrayMenuTexts tray_menu = BuiltInTrayMenu();
  SettingsContext context;
  EarlySettings early;
  std::unique_ptr<KeyboardStartup> keyboard;
  std::unique_ptr<SourceChooser> sources;
  bool devices_started = false;
};

CoreActions::CoreActions(CoreActionsOptions options) : options_(std::move(options)) {}

CoreActions::CoreActions(std::string input, bool input_given)
    : CoreActions(CoreActionsOptions{std::move(input), input_given}) {}

CoreActions::~CoreActions() {
  EndDelayWork();  // a measurement under way ends before what it uses goes
  DisconnectLamps();
}

void CoreActions::ConnectLamps() {
  OutputStage* stage = devices_.Stage();
  KeyboardLeds* leds = session_ && session_->keyboard ? session_->keyboard->Leds() : nullptr;
  if (stage && leds) stage->SetLamps(leds);
}

void CoreActions::DisconnectLamps() {
  if (OutputStage* stage = devices_.Stage()) stage->SetLamps(nullptr);
}

CoreActions::Session& CoreActions::Bind(AppContext& app) {
  if (!session_) session_ = std::make_unique<Session>(app, options_);
  return *session_;
}

void CoreActions::UseInput(OpenedInput input) {
  input_ = std::move(input);
}

SourceChooser* CoreActions::Sources() {
  return session_ ? session_->sources.get() : nullptr;
}

KeyboardStartup* CoreActions::Keyboard() {
  return session_ ? session_->keyboard.get() : nullptr;
}

void CoreActions::Attach(AppContext& app) {
  Bind(app);
}

EarlySettings CoreActions::ReadEarlySettings(AppContext& app) {
  Session& s = Bind(app);
  s.early = lumiglow::ReadEarlySettings(app.files);
  return s.early;
}

std::optional<std::string> CoreActions::LoadPortLibrary(AppContext&) {
  if (devices_.LoadPortLibrary()) return std::nullopt;
  return devices_.PortLibraryFile();
}

void CoreActions::ReadColours(AppContext& app) {
  lumiglow::ReadColours(app.engine.Colours());
}

void CoreActions::ListPresets(AppContext& app) {
  lumiglow::ListPresets(app.files.ProgramFolder, app.files.PresetName.Get(), app.controls);
}

void CoreActions::ListLanguages(AppContext& app) {
  lumiglow::ListLanguages(app.files.ProgramFolder, app.files.LanguageName.Get(), app.controls);
}

// The preset is the one PresetBox shows, as the core has just chosen it.
void CoreActions::LoadPreset(AppContext& app, const std::string&) {
  lumiglow::LoadPreset(Bind(app).context);
}

void CoreActions::FillEffectBox(AppContext& app) {
  Bind(app).effects.Operations().FillEffectBox();
}

void CoreActions::LoadEffect(AppContext& app, const std::string& name) {
  Bind(app).effects.Operations().LoadEffect(name);
}

void CoreActions::ReadControlSettings(AppContext& app) {
  Bind(app);
  devices_.Prepare(app.engine);
  // The port scan runs while setting.dat is open, with its RS232 text.
  control_settings_ = lumiglow::ReadControlSettings(
      app.controls, [this](const std::string& rs232) { devices_.ScanSerialPorts(rs232); },
      ddp_for_run_);
  devices_.SetOutputDelayMs(control_settings_.OutputDelayMs());
  app.controls.SetState(ctl::kOutDelayBox, control_settings_.OutputDelayMs());
  devices_.SetDmx(control_settings_.dmx);
  if (!options_.offline) devices_.SetDdp(control_settings_.ddp);
  devices_.SetGpio(control_settings_.gpio);
  devices_.SetRelayMinMs(control_settings_.RELAY_MIN_MS);
}

void CoreActions::HoldThresholdsForRun(AppContext& app, const std::array<int, 18>& bars) {
  Bind(app).thresholds.HoldForRun(bars);
}

void CoreActions::RecordLockStates(AppContext& app) {
  Session& s = Bind(app);
  if (!s.keyboard) {
    // Start-up: the lamps and hotkeys connect, and the user's states are recorded.
    KeyboardPlaces places;
    places.language = app.files.LanguageName.Get();
    places.offline = options_.offline;
    places.quiet_hotkeys = options_.quiet_hotkeys;
    s.keyboard = std::make_unique<KeyboardStartup>(
        app.engine, app.controls.State(ctl::kKeyboardButton), places);
    ConnectLamps();
  } else {
    if (KeyboardLeds* leds = s.keyboard->Leds()) leds->OnKeyboardButton(1);
    s.keyboard->ExplainMissingLamps();
  }
}

void CoreActions::RestoreLockStates(AppContext& app) {
  Session& s = Bind(app);
  if (s.keyboard && s.keyboard->Leds()) s.keyboard->Leds()->OnKeyboardButton(0);
}

void CoreActions::RestoreLockStatesOnExit(AppContext& app) {
  Session& s = Bind(app);
  if (s.keyboard) s.keyboard->RestoreOnExit();
}

void CoreActions::StartRecording(AppContext& app) {
  Session& s = Bind(app);
  // What the box shows as heard: the face's own opening names its choice.
  std::string heard = input_.source ? InputChoiceText(input_.choice) : std::string();
  if (!input_.source) {
    heard = StartupInput(options_.input_given ? std::optional(options_.input) : std::nullopt,
                         kSettingFile);
    std::string error;
    input_ = OpenInput(heard, options_.offline, error);
    // Nothing to listen to: the engine hears silence, as with a failed recording.
    if (!input_.source) SayOnTerminal(error);
    if (input_.source) heard = InputChoiceText(input_.choice);
  }
  if (input_.source) {
    app.engine.SetRecordingSource(input_.source.get());
    // Said first: the capture's own lines (no server, ...) follow from its thread.
    SayInput(input_, ChosenLanguage(app.controls).value_or(""));
    input_.source->StartRecording();
  }
  FollowServerDelay(app);
  if (options_.source_box)
    s.sources = std::make_unique<SourceChooser>(app.controls, app.ui_texts, input_.pulse, heard,
                                                options_.input_given);
}

void CoreActions::ApplySourceChoice(AppContext& app) {
  Session& s = Bind(app);
  if (s.sources) s.sources->OnChosen();
}

void CoreActions::PollUsbDevice(AppContext& app) {
  Session& s = Bind(app);
  if (!s.devices_started) {
    // The first poll, before the worker starts; the face's timer or the poll
    // thread polls after it.
    devices_.Prepare(app.engine);
    devices_.Start(static_cast<uint16_t>(s.early.VID), static_cast<uint16_t>(s.early.PID),
                   options_.usb_poll_thread);
    s.devices_started = true;
    ConnectLamps();
  } else if (UsbLink* usb = devices_.Usb()) {
    usb->PollUsbDevice();
  }
}

TrayMenuTexts CoreActions::ApplyLanguage(AppContext& app, const std::string& file_name) {
  Session& s = Bind(app);
  lumiglow::ApplyLanguage(file_name, app.controls, app.ui_texts, s.tray_menu);
  if (s.sources) s.sources->Retell();
  return s.tray_menu;
}

void CoreActions::SaveOnLanguageChange(AppContext& app, WindowPosition position) {
  lumiglow::SaveOnLanguageChange(Bind(app).context, position);
}

// Saves under PresetName, which the core has not yet moved to the new preset.
void CoreActions::SavePreset(AppContext& app, const std::string&) {
  lumiglow::SavePreset(Bind(app).context);
}

void CoreActions::OpenChosenSerialPort(AppContext&) {
  if (SerialLink* serial = devices_.Serial()) serial->OpenChosenSerialPort();
}

void CoreActions::ApplyDmxChoice(AppContext& app) {
  devices_.ApplyDmxChoice(app.controls, control_settings_.dmx.brightness_level);
}

namespace {

// The box's text refused: in force stays what was, and the user is told why.
bool Refused(Controls& controls, int number, const std::optional<std::string>& fault,
             const std::string& in_force) {
  if (!fault) {
    AcceptOutputBox(controls, number);
    return false;
  }
  SayOnTerminal("refused: " + *fault);
  // The box's tooltip speaks the window's language, as the terminal does.
  RefuseOutputBox(controls, number, in_force,
                  Cp1251FromUtf8(TerminalLine(*fault, CurrentTerminalLanguage())));
  return true;
}

}  // namespace

// A --ddp address is saved only when the user types one: a pixel count alone
// writes DDP_PIXELS.
void CoreActions::ApplyDdpChoice(AppContext& app, int control) {
  Controls& controls = app.controls;
  ControlSettings& in_force = control_settings_;
  if (control == ctl::kDdpAddressBox) {
    const std::string address = TrimmedBoxText(controls, control);
    if (Refused(controls, control, DdpAddressFault(address), in_force.DDP)) return;
    in_force.DDP = address;
  } else {
    in_force.DDP_PIXELS = controls.State(control);
  }
  SaveOutputBox(controls, control);
  in_force.ddp = DdpStrips(in_force.DDP, in_force.DDP_PIXELS, in_force.ddp_more);
  if (!options_.offline) devices_.SetDdp(in_force.ddp);
}

void CoreActions::ApplyGpioChoice(AppContext& app, int control) {
  Controls& controls = app.controls;
  GpioSettings& in_force = control_settings_.gpio;
  const std::string chip = TrimmedBoxText(controls, ctl::kGpioChipBox);
  const std::string lines = TrimmedBoxText(controls, ctl::kGpioLinesBox);
  if (control == ctl::kGpioChipBox &&
      Refused(controls, control, GpioChipFault(chip), in_force.chip))
    return;
  if (control == ctl::kGpioLinesBox &&
      Refused(controls, control, GpioLinesFault(lines), GpioLinesBoxText(in_force)))
    return;
  SaveOutputBox(controls, control);
  in_force = ParseGpioSettings(chip, lines, controls.State(ctl::kGpioActiveLowButton) ? "1" : "0");
  devices_.SetGpio(in_force);
}

// Listening live with no delay of the user's: the sound server's figure, kept
// up to date, until the user sets or measures one.
void CoreActions::FollowServerDelay(AppContext& app) {
  if (!input_.pulse || options_.offline || control_settings_.OUT_DELAY_MS ||
      control_settings_.OUT_DELAY != 0)
    return;
  PulseRecordingSource* pulse = input_.pulse;
  server_delay_ = std::make_unique<ServerDelay>(
      app.controls, [pulse] { return pulse->HeardSource(); },
      [this](int ms) { devices_.SetOutputDelayMs(ms); });
}

void CoreActions::EndDelayWork() {
  if (measure_thread_.joinable()) measure_thread_.join();
  std::lock_guard lock(delay_mutex_);
  server_delay_.reset();
}

// The output the lamps hear (the sink of the monitor), else the default one.
void CoreActions::MeasureOutputDelay(AppContext& app) {
  if (measuring_.exchange(true)) return;
  if (measure_thread_.joinable()) measure_thread_.join();
  std::string sink;
  if (input_.pulse) {
    const std::string heard = input_.pulse->HeardSource();
    constexpr std::string_view kMonitor = ".monitor";
    if (heard.ends_with(kMonitor)) sink = heard.substr(0, heard.size() - kMonitor.size());
  }
  Controls& controls = app.controls;
  const std::string tip = controls.Tooltip(ctl::kOutDelayBox);
  const std::string own_tip = tip.substr(0, tip.find('\n'));
  controls.SetTooltip(ctl::kOutDelayBox, own_tip + "\nmeasuring: clicks playing into " +
                                             (sink.empty() ? "the default output" : sink));
  // The button's own text (in the language in use) comes back afterwards.
  const std::string label = controls.Text(ctl::kMeasureButton);
  controls.SetText(ctl::kMeasureButton, "...");
  measure_thread_ = std::thread([this, &controls, sink, own_tip, label] {
    const Measurement m = lumiglow::MeasureOutputDelay(sink, "");
    if (m.ok) {
      std::lock_guard lock(delay_mutex_);
      server_delay_.reset();
      controls.SetState(ctl::kOutDelayBox, m.output_ms);
      SaveOutputDelayMs(m.output_ms);
      devices_.SetOutputDelayMs(m.output_ms);
    }
    controls.SetTooltip(
        ctl::kOutDelayBox,
        own_tip + "\n" + (m.ok ? SpeakerDelayLine(m) + ", " + OutputDelayLine(m) : m.why));
    controls.SetText(ctl::kMeasureButton, label);
    measuring_ = false;
  });
}

void CoreActions::ApplyOutputDelay(AppContext& app) {
  {
    std::lock_guard lock(delay_mutex_);
    server_delay_.reset();
  }
  const int ms = app.controls.State(ctl::kOutDelayBox);
  control_settings_.OUT_DELAY_MS = ms;
  SaveOutputDelayMs(ms);
  devices_.SetOutputDelayMs(ms);
}

void CoreActions::SaveWindowPosition(AppContext&, WindowPosition position) {
  lumiglow::SaveWindowPosition(position, position.minimised);
}

void CoreActions::SaveChannelColour(AppContext& app, int channel, int colour) {
  lumiglow::SaveChannelColour(channel, colour, app.engine.Colours());
}

void CoreActions::SaveOnExitKeys(AppContext& app) {
  WriteExitKeys(Bind(app).context);
}

void CoreActions::CloseSerialPort(AppContext&) {
  if (SerialLink* serial = devices_.Serial()) serial->CloseOutputPort();
}

void CoreActions::SaveOnCloseKeys(AppContext& app, WindowPosition position) {
  // With no port in the box (none scanned, or none present) the port as read
  // stays: an adapter unplugged for one run keeps its place. The text a
  // missing key reads as names no port, which the scan would have left empty.
  std::string rs232 = control_settings_.RS232;
  if (app.controls.ItemCount(ctl::kComPortBox) > 0)
    rs232 = app.controls.Text(ctl::kComPortBox);
  else if (rs232 == NoText())
    rs232.clear();
  WriteCloseKeys(Bind(app).context, position, rs232);
}

void CoreActions::AllOffSequence(AppContext&) {
  EndDelayWork();
  devices_.Exit();
}

void CoreActions::Release(AppContext&) {
  EndDelayWork();
  devices_.Exit();  // nothing more when the exit pass has sent the all-off sequence
  DisconnectLamps();
  session_.reset();
}

}  // namespace lumiglow
