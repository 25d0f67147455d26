#include "app/core/program_core.h"

#include "effects/effect_choice.h"
#include "settings/languages.h"
#include "settings/presets.h"

namespace lumiglow {

ProgramCore::ProgramCore(AppActions& steps)
    : steps_(steps),
      engine_(controls_),
      context_{controls_, engine_, files_, ui_texts_},
      presets_([this] { ChangePresetNow(); }) {
  EngineHooks hooks = engine_.Hooks();
  hooks.presets = &presets_;
  engine_.SetHooks(hooks);
  steps_.Attach(context_);
}

bool ProgramCore::StartUp(ProgramFace& face, const StartValues& values) {
  SharedState& state = engine_.State();
  // 3. SerialActive starts at 0 inside the serial link.
  // 4. The shared arrays came zero-filled with the engine, the flags and
  //    counters at 0 and SilenceGate at 0.1.
  // 5. The default display colours are the engine's start colours.
  // 6. No effect lines, EffectFileName "effect.sdu", UiTexts built in.
  // 7. The indicator layout and the 8 x 80 canvas belong to the engine.

  // 8.
  early_ = steps_.ReadEarlySettings(context_);

  // 9. Before any language is applied, so the message is always the built-in one.
  if (const auto missing = steps_.LoadPortLibrary(context_)) {
    face.ShowMissingLibrary(ui_texts_.Get(UiText::kMissingFileTitle),
                            ui_texts_.Get(UiText::kMissingFileLine1) + "\r\n" +
                                ui_texts_.Get(UiText::kMissingFileLine2) + " " + *missing);
    return false;
  }

  // 10, 11, 12.
  face.OnStartupStep(FaceStep::kWindow, early_);
  face.OnStartupStep(FaceStep::kTray, early_);
  face.OnStartupStep(FaceStep::kBarsAndModeBox, early_);
  // 13.
  steps_.ReadColours(context_);
  // 14.
  face.OnStartupStep(FaceStep::kPanels, early_);
  // 15.
  files_.ProgramFolder = face.ProgramFolder();
  // 16, 17.
  steps_.ListPresets(context_);
  steps_.ListLanguages(context_);
  // 18. With no selection the name is empty and ".patt" is tried. The command
  //     line's effect stands for the preset's.
  steps_.LoadPreset(context_, controls_.Text(ctl::kPresetBox));
  if (values.effect) {
    const int file_effect = state.EffectIndex;
    state.EffectIndex = static_cast<int8_t>(std::clamp(*values.effect, 0, 127));
    run_only_effect_ = {file_effect, state.EffectIndex};
  }
  // 19.
  face.OnStartupStep(FaceStep::kEffectBox, early_);
  steps_.FillEffectBox(context_);
  controls_.SetState(ctl::kEffectBox, state.EffectIndex);
  steps_.LoadEffect(context_, controls_.Text(ctl::kEffectBox));
  // 20.
  face.OnStartupStep(FaceStep::kPinsAndIndicators, early_);
  // 21. Then the command line's values, as the settings file's would be.
  steps_.ReadControlSettings(context_);
  {
    const auto note = [this](bool given, int control, bool preset) {
      if (given) NoteRunOnly(control, controls_.State(control), preset);
    };
    note(values.light_mode.has_value(), ctl::kModeBox, true);
    note(values.level.has_value(), ctl::kLevelBar, true);
    note(values.agc.has_value(), ctl::kAgcBar, true);
    note(values.invert, ctl::kInvertButton, false);
    note(values.keyboard, ctl::kKeyboardButton, false);
    const int file_mode = state.LightMode;
    ApplyStartValues(engine_, values);
    for (RunOnly& run : run_only_) {
      run.run_value = controls_.State(run.control);
      if (run.control == ctl::kModeBox) run.file_value = file_mode;
    }
    if (values.thresholds) steps_.HoldThresholdsForRun(context_, *values.thresholds);
  }
  // 22, 23. Modes 1, 4 and 5 keep the thresholds of the settings file.
  ResetEngineForStart(engine_);
  // 24.
  steps_.RecordLockStates(context_);
  // 25.
  state.ResendCommands = 1;
  // 26.
  steps_.StartRecording(context_);
  // 27, 28.
  steps_.PollUsbDevice(context_);
  face.OnStartupStep(FaceStep::kUsbPoll, early_);
  // 29.
  face.OnStartupStep(FaceStep::kWorker, early_);
  // 30.
  face.OnStartupStep(FaceStep::kShown, early_);
  // 31.
  engine_.ResetBands();
  // 32. With no language selected the file is ".lng": the built-in texts stay.
  ApplyLanguageFile(face, ChosenLanguage(controls_).value_or("") + ".lng");
  // 33. The event loop is the face's.
  return true;
}

void ProgramCore::ApplyLanguageFile(ProgramFace& face, const std::string& file_name) {
  face.LanguageApplied(steps_.ApplyLanguage(context_, file_name), file_name);
}

void ProgramCore::RouteControlEvent(ProgramFace& face, const ControlEvent& event) {
  const int n = event.number;
  if (n >= ctl::kBandIndicator1 && n < ctl::kBandIndicator1 + ctl::kChannelCount &&
      event.right_click) {
    face.OnWindowControl(event);
  }
  switch (n) {
    case ctl::kModeBox:
      engine_.EnterLightMode();
      break;
    case ctl::kLanguageBox:
      if (event.selection_changed) OnLanguageChosen(face);
      break;
    case ctl::kKeyboardButton:
      if (controls_.State(ctl::kKeyboardButton) == 1) {
        steps_.RecordLockStates(context_);
      } else {
        steps_.RestoreLockStates(context_);
      }
      break;
    case ctl::kEffectBox:
      steps_.LoadEffect(context_, TakeEffectChoice(engine_));
      break;
    case ctl::kBrightBar:
    case ctl::kStepBar:
      engine_.State().ResendCommands = 1;
      break;
    case ctl::kPresetBox:
      // One at a time with the preset hotkey's change on the worker.
      presets_.RunPresetChange();
      break;
    case ctl::kCentreButton:
      for (int c = 1; c <= ctl::kChannelCount; ++c) controls_.SetState(ctl::ThresholdBar(c), 20);
      break;
    case ctl::kComPortBox:
      // The close path keeps the chosen port as RS232.
      steps_.OpenChosenSerialPort(context_);
      break;
    case ctl::kDmxUniverseBox:
    case ctl::kDmxStartBox:
      steps_.ApplyDmxChoice(context_);
      break;
    case ctl::kDdpAddressBox:
    case ctl::kDdpPixelsBox:
      steps_.ApplyDdpChoice(context_, n);
      break;
    case ctl::kGpioChipBox:
    case ctl::kGpioLinesBox:
    case ctl::kGpioActiveLowButton:
      steps_.ApplyGpioChoice(context_, n);
      break;
    case ctl::kSourceBox:
      steps_.ApplySourceChoice(context_);
      break;
    case ctl::kOutDelayBox:
      steps_.ApplyOutputDelay(context_);
      break;
    case ctl::kMeasureButton:
      steps_.MeasureOutputDelay(context_);
      break;
    case ctl::kExpandButton:
    case ctl::kAutostartAddButton:
    case ctl::kAutostartRemoveButton:
    case ctl::kLoadEffectButton:
      face.OnWindowControl(event);
      break;
    default:
      break;  // the worker reads the other controls every cycle
  }
}

void ProgramCore::OnLanguageChosen(ProgramFace& face) {
  files_.LanguageName.Set(ChosenLanguage(controls_).value_or(""));
  steps_.SaveOnLanguageChange(context_, face.Position());
  // The effect names depend on the language; the loaded effect stays.
  steps_.FillEffectBox(context_);
  controls_.SetState(ctl::kEffectBox, engine_.State().EffectIndex);
  ApplyLanguageFile(face, files_.LanguageName.Get() + ".lng");
}

void ProgramCore::NoteRunOnly(int control, int file_value, bool preset) {
  run_only_.push_back({control, file_value, file_value, preset});
}

// Before a way out saves: a value the command line set and the user left as it
// was goes back to what the files said, so the run leaves no trace of it.
void ProgramCore::PutBackRunOnlyValues() {
  SharedState& state = engine_.State();
  for (const RunOnly& run : run_only_) {
    if (run.control == ctl::kModeBox) {
      if (state.LightMode != run.run_value) continue;
      state.LightMode = static_cast<int8_t>(run.file_value);
    } else if (controls_.State(run.control) != run.run_value) {
      continue;
    }
    controls_.SetState(run.control, run.file_value);
    // The lamps the run lit give the user's lock states back now, as switching them off would.
    if (run.control == ctl::kKeyboardButton && run.file_value == 0)
      steps_.RestoreLockStates(context_);
    if (run.control == ctl::kLevelBar) state.MasterLevel = run.file_value;
    if (run.control == ctl::kAgcBar) state.AgcPeriod = run.file_value;
  }
  if (run_only_effect_ && state.EffectIndex == run_only_effect_->second)
    state.EffectIndex = static_cast<int8_t>(run_only_effect_->first);
  run_only_.clear();
  run_only_effect_.reset();
}

void ProgramCore::ChangePresetNow() {
  // The preset left is saved as the user had it; the new one's values are its own.
  std::erase_if(run_only_, [](const RunOnly& run) { return run.preset; });
  run_only_effect_.reset();
  ChangePreset(
      engine_, files_, engine_.Hooks().thresholds,
      [this] { steps_.SavePreset(context_, files_.PresetName.Get()); },
      [this] { steps_.LoadPreset(context_, files_.PresetName.Get()); });
}

void ProgramCore::SaveThresholdsIfManual() {
  if (engine_.State().LightMode != kModeManual) return;
  if (ThresholdFile* thresholds = engine_.Hooks().thresholds) thresholds->SaveThresholds();
}

void ProgramCore::SaveOnExit() {
  PutBackRunOnlyValues();
  // 1.
  SaveThresholdsIfManual();
  // 2. The window position (kept by every move) and the serial port are not written here.
  steps_.SaveOnExitKeys(context_);
  // 3.
  steps_.SavePreset(context_, files_.PresetName.Get());
  // 4.
  steps_.RestoreLockStatesOnExit(context_);
  // 5.
  engine_.State().OutputsSuspended = 1;
}

void ProgramCore::SaveOnClose(WindowPosition position, bool cycles_ran) {
  SharedState& state = engine_.State();
  // 1.
  state.OutputsSuspended = 1;
  if (!cycles_ran) {
    state.MasterLevel = controls_.State(ctl::kLevelBar);
    state.AgcPeriod = controls_.State(ctl::kAgcBar);
  }
  PutBackRunOnlyValues();
  // 2.
  steps_.CloseSerialPort(context_);
  // 3.
  SaveThresholdsIfManual();
  // 4.
  steps_.SaveOnCloseKeys(context_, position);
  // 5.
  steps_.SavePreset(context_, files_.PresetName.Get());
  // 6.
  steps_.RestoreLockStatesOnExit(context_);
}

bool ProgramCore::SendAllOffOnce() {
  if (engine_.State().OutputsSuspended != 1 || all_off_sent_) return false;
  all_off_sent_ = true;
  steps_.AllOffSequence(context_);
  return true;
}

void ProgramCore::Release() {
  if (released_) return;
  released_ = true;
  steps_.Release(context_);
}

}  // namespace lumiglow
