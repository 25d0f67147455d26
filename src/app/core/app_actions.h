// The steps of start-up, the control events and the ways out that belong to
// the other subsystems (settings and presets, languages, effects, devices,
// sound input). The core calls them in its fixed order; each default does
// nothing (or the least that keeps the window usable), and CoreActions does
// the real operations.
//
// Every call is made on the user-interface thread, except the preset change's
// SavePreset and LoadPreset, which the preset hotkey makes on the worker (the
// core never runs two preset changes at once).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "settings/settings_context.h"
#include "settings/settings_file.h"

namespace lumiglow {

class Controls;
class Engine;
class UiTexts;
struct CurrentFiles;

// The shared state the operations work on.
struct AppContext {
  Controls& controls;
  Engine& engine;
  CurrentFiles& files;
  UiTexts& ui_texts;
};

class AppActions {
 public:
  virtual ~AppActions() = default;

  // The core that the steps serve, when it is made (before any other call).
  virtual void Attach(AppContext&) {}

  // Start-up, in the order the core calls them.
  virtual EarlySettings ReadEarlySettings(AppContext&) {
    return {};
  }  // also sets PresetName, LanguageName
  // The parallel-port access: nullopt when loaded, otherwise the library's
  // name for the missing-library message.
  virtual std::optional<std::string> LoadPortLibrary(AppContext&) { return std::nullopt; }
  virtual void ReadColours(AppContext&) {}
  virtual void ListPresets(AppContext&) {}
  virtual void ListLanguages(AppContext&) {}
  virtual void LoadPreset(AppContext&, const std::string& /*name*/) {}
  virtual void FillEffectBox(AppContext&) {}
  virtual void LoadEffect(AppContext&, const std::string& /*name*/) {}
  // Thresholds, toggles, pin map, then the port scan and OpenChosenSerialPort.
  virtual void ReadControlSettings(AppContext&) {}
  // The command line's manual thresholds, in force for this run only.
  virtual void HoldThresholdsForRun(AppContext&, const std::array<int, 18>& /*bars*/) {}
  virtual void RecordLockStates(AppContext&) {}
  virtual void StartRecording(AppContext&) {}
  virtual void PollUsbDevice(AppContext&) {}
  // Applies the language file and returns the texts of the tray menu, which
  // the shell then builds anew. The default sets the built-in texts.
  virtual TrayMenuTexts ApplyLanguage(AppContext& app, const std::string& file_name);

  // Event handlers.
  virtual void SaveOnLanguageChange(AppContext&, WindowPosition) {}
  virtual void RestoreLockStates(AppContext&) {}
  // The exit paths' restore: after it the lamp step leaves the locks alone.
  virtual void RestoreLockStatesOnExit(AppContext& app) { RestoreLockStates(app); }
  virtual void SavePreset(AppContext&, const std::string& /*name*/) {}
  virtual void OpenChosenSerialPort(AppContext&) {}
  // The DMX universe or start slot box changed: saved, and the output follows.
  virtual void ApplyDmxChoice(AppContext&) {}
  // The first DDP strip's address or pixel box, or a GPIO box (chip, lines,
  // active low), changed: a text that cannot be taken is refused (the box
  // shows what is in force and says why); otherwise the output follows at
  // once and that box's key is saved.
  virtual void ApplyDdpChoice(AppContext&, int /*control*/) {}
  virtual void ApplyGpioChoice(AppContext&, int /*control*/) {}
  // The output-delay box changed: the devices follow at once, OUT_DELAY_MS saved.
  virtual void ApplyOutputDelay(AppContext&) {}
  // The "Measure" button: the output delay measured with the default input,
  // in the background; progress and result in the box's tooltip.
  virtual void MeasureOutputDelay(AppContext&) {}
  // The user chose an entry of the sound-source box: listened to at once, saved.
  virtual void ApplySourceChoice(AppContext&) {}
  virtual void SaveWindowPosition(AppContext&, WindowPosition) {}
  // A colour chosen for the lamp of `channel` (1..18): stored and used only
  // when the colour file opens.
  virtual void SaveChannelColour(AppContext&, int /*channel*/, int /*colour*/) {}

  // The exit paths.
  // SaveOnExit's file step: pin map, KEY_LED, LPT_LED, Preset, Language, Invert.
  virtual void SaveOnExitKeys(AppContext&) {}
  // Closes the serial port when one is open.
  virtual void CloseSerialPort(AppContext&) {}
  // SaveOnClose's file step: as SaveOnExit's plus X_form, Y_form and RS232.
  virtual void SaveOnCloseKeys(AppContext&, WindowPosition) {}
  // USB 0x00, 0x40, 0x80; the parallel port 0 and 11; the port library released.
  virtual void AllOffSequence(AppContext&) {}
  // The final release, after the worker has stopped and while the engine still
  // exists: devices, libraries and everything connected to the engine.
  virtual void Release(AppContext&) {}
};

}  // namespace lumiglow
