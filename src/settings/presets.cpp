/*
 * Lists, loads, saves and switches presets kept as .patt preference files in a folder.
 * ChangePreset saves the current preset under its old name, records the chosen name, loads it,
 * then resets thresholds and bands. Loading fills sliders and shared state from the file. Saving
 * refuses names outside the folder and skips existing files the listing does not show.
 */
#include "settings/presets.h"

#include "settings/file_names.h"
#include "settings/pref_file.h"
#include "settings/pref_number.h"
#include "settings/save_report.h"

namespace lumiglow {
namespace {

constexpr std::string_view kExtension = ".patt";

std::string PresetFile(const std::string& name) {
  return FileSystemName(name + std::string(kExtension));
}

bool Listed(const Controls& controls, const std::string& name) {
  for (int i = 0; i < controls.ItemCount(ctl::kPresetBox); ++i)
    if (controls.ItemText(ctl::kPresetBox, i) == name) return true;
  return false;
}

}  // namespace

void ListPresets(const std::string& folder, const std::string& preset_name, Controls& controls) {
  const std::string wanted = preset_name + std::string(kExtension);
  for (const std::string& file : ListFolder(folder, kExtension)) {
    // Items are file names without .patt, and the one matching preset_name becomes selected.
    controls.AddItem(ctl::kPresetBox, file.substr(0, file.size() - kExtension.size()));
    if (file == wanted) controls.SetState(ctl::kPresetBox, controls.ItemCount(ctl::kPresetBox) - 1);
  }
}

void LoadPreset(SettingsContext& context) {
  Controls& controls = context.controls();
  SharedState& state = context.state();
  const std::string name = controls.Text(ctl::kPresetBox);
  // An outside name is never opened, because of the short-circuit. Closing in either case also
  // releases a missing file that OpenPrefFile left current, with nothing written.
  if (!IsNameInFolder(name) || !OpenPrefFile(PresetFile(name))) {
    ClosePrefFile();
    return;
  }
  // An absent key reads as 0 through ReadPrefNumber's default.
  controls.SetState(ctl::kLevelBar, Narrow32(ReadPrefNumber("Level")));
  controls.SetState(ctl::kAgcBar, Narrow32(ReadPrefNumber("ARU")));
  controls.SetState(ctl::kBrightBar, Narrow32(ReadPrefNumber("Bright")));
  controls.SetState(ctl::kStepBar, Narrow32(ReadPrefNumber("Step")));
  state.LightMode = static_cast<int8_t>(ReadPrefNumber("EFFECT CMU"));
  state.EffectIndex = static_cast<int8_t>(ReadPrefNumber("EFFECT SDU"));
  context.files.EffectFileName.Set(ReadPrefText("EFFECT FILE", "effect.sdu"));
  // The default 2 applies only when the key is absent.
  controls.SetState(ctl::kSpeedBar, ReadPrefDecimal("EFFECT DELAY", 2));
  controls.SetState(ctl::kModeBox, state.LightMode);
  ClosePrefFile();
}

void SavePreset(SettingsContext& context) {
  const Controls& controls = context.controls();
  const SharedState& state = context.state();
  const std::string name = context.files.PresetName.Get();
  if (!IsNameInFolder(name)) {
    ReportSaveFailure(PresetFile(name), SaveError{SaveError::Kind::kOutsideFolder});
    return;
  }
  // A preset the listing does not show was never loaded: what would be saved
  // are the start values, not the user's preset.
  if (OpenPrefFile(PresetFile(name)) && !Listed(controls, name)) {
    ClosePrefFile();
    return;
  }
  WritePrefDecimal("Bright", controls.State(ctl::kBrightBar));
  WritePrefDecimal("Step", controls.State(ctl::kStepBar));
  WritePrefDecimal("Level", state.MasterLevel);
  WritePrefDecimal("ARU", state.AgcPeriod);
  WritePrefDecimal("EFFECT CMU", state.LightMode);
  WritePrefDecimal("EFFECT SDU", state.EffectIndex);
  WritePrefText("EFFECT FILE", context.files.EffectFileName.Get());
  WritePrefDecimal("EFFECT DELAY", controls.State(ctl::kSpeedBar));
  ClosePrefFile();
}

void ChangePreset(Engine& engine, CurrentFiles& files, ThresholdFile* thresholds,
                  const std::function<void()>& save, const std::function<void()>& load) {
  const std::string chosen = engine.Ui().Text(ctl::kPresetBox);
  // The same name means no change, so nothing is saved or reloaded.
  if (chosen == files.PresetName.Get()) return;
  // Saves before the name changes, so the values land in the old preset's file.
  save();
  files.PresetName.Set(chosen);
  load();
  // Manual mode takes its thresholds from the threshold file when one is given; other modes start
  // from zero.
  if (engine.State().LightMode != kModeManual) {
    engine.ZeroThresholds();
  } else if (thresholds) {
    thresholds->LoadThresholds();
  }
  engine.SetChannel(0, 0);
  engine.ResetBands();
}

void ChangePreset(SettingsContext& context) {
  ChangePreset(
      context.engine, context.files, &context.thresholds, [&context] { SavePreset(context); },
      [&context] { LoadPreset(context); });
}

}  // namespace lumiglow
