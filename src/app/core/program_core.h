// The program's one core, whatever its face: the start-up sequence, the
// router every control event passes through, the preset switch and the two
// ways out. A face (the window and its tray, the run without a window, and
// through either the web page) asks the core for these and adds only what it
// shows, through ProgramFace; the subsystems' steps are the core's AppActions.
//
// Threads: start-up, the router and the ways out run on the thread that owns
// the controls (the window's user-interface thread, or the main thread); the
// preset switch also runs on the worker, inside its hotkey step.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/app_actions.h"
#include "app/core/engine_startup.h"
#include "controls/control_event.h"
#include "controls/controls.h"
#include "engine/engine.h"
#include "settings/current_files.h"
#include "settings/preset_switch.h"
#include "texts/ui_texts.h"

namespace lumiglow {

// The steps of start-up at which a face adds its own part.
enum class FaceStep {
  kWindow,             // 10. the window, hidden, where the settings put it
  kTray,               // 11. the tray icon and its built-in menu
  kBarsAndModeBox,     // 12. the threshold bars and ModeBox
  kPanels,             // 14. BrightBar .. ComPortBox
  kEffectBox,          // 19. before the effect box is filled
  kPinsAndIndicators,  // 20. pin labels, pin boxes, band indicators
  kUsbPoll,            // 28. the 500 ms presence poll, when the face runs it
  kWorker,             // 29. the worker thread (or the face's own cycles)
  kShown,              // 30. hidden in the tray, or shown
};

class ProgramFace {
 public:
  virtual ~ProgramFace() = default;

  // Where the preset and language listings look (with its final slash).
  virtual std::string ProgramFolder() const = 0;
  // 9. The port library is missing: the built-in warning, until dismissed.
  virtual void ShowMissingLibrary(const std::string& title, const std::string& text) = 0;
  virtual void OnStartupStep(FaceStep step, const EarlySettings& early) = 0;
  // A language was applied (at start and when chosen): the tray menu's texts,
  // and its file, which need not exist.
  virtual void LanguageApplied(const TrayMenuTexts& /*texts*/, const std::string& /*file*/) {}
  // The window's place, kept by the close path and a language change.
  virtual WindowPosition Position() const = 0;
  // The controls only a window has: ExpandButton, the autostart buttons,
  // LoadEffectButton's file chooser and a lamp's colour (a right click).
  virtual void OnWindowControl(const ControlEvent& /*event*/) {}
};

class ProgramCore {
 public:
  explicit ProgramCore(AppActions& steps);
  ProgramCore(const ProgramCore&) = delete;
  ProgramCore& operator=(const ProgramCore&) = delete;

  // Start-up from step 3 on (steps 1 and 2 come before the core exists),
  // `values` from the command line: in force for this run, never saved (the
  // ways out put back what the files said, unless the user has changed it).
  // False when the program must end at once (no port library: the warning was
  // shown, nothing is saved).
  bool StartUp(ProgramFace& face, const StartValues& values = {});
  // Applies a language file, "<name>.lng" (".lng": the built-in texts stay).
  void ApplyLanguageFile(ProgramFace& face, const std::string& file_name);

  // Every control event, from whichever face: what the control's change asks
  // of the program. The worker reads the other controls every cycle.
  void RouteControlEvent(ProgramFace& face, const ControlEvent& event);
  // The preset change (PresetBox moved, or the hotkey moved it), one at a time.
  PresetSwitch& Presets() { return presets_; }

  // The tray's exit: manual thresholds, the exit keys, the preset, the lock
  // states back, the outputs suspended.
  void SaveOnExit();
  // The window's close (and every end of a run without one): the outputs
  // suspended, the serial port closed, manual thresholds, the close keys with
  // `position`, the preset, the lock states back. `cycles_ran` false: the
  // worker never took its copies of the level and gain bars; they are taken here.
  void SaveOnClose(WindowPosition position, bool cycles_ran = true);
  // After a way out: the all-off sequence, once. True when it was sent now.
  bool SendAllOffOnce();
  // The last step, after the worker has stopped, while the engine still exists.
  void Release();

  Controls& Ui() { return controls_; }
  Engine& LightEngine() { return engine_; }
  CurrentFiles& Files() { return files_; }
  UiTexts& Texts() { return ui_texts_; }
  AppContext& Context() { return context_; }
  AppActions& Steps() { return steps_; }
  const EarlySettings& Early() const { return early_; }

 private:
  // A control the command line set for this run: what the files gave it and
  // what the run uses. `preset`: a preset's value, which a preset change replaces.
  struct RunOnly {
    int control;
    int file_value;
    int run_value;
    bool preset;
  };
  void NoteRunOnly(int control, int file_value, bool preset);
  void PutBackRunOnlyValues();
  void ChangePresetNow();
  void OnLanguageChosen(ProgramFace& face);
  void SaveThresholdsIfManual();

  AppActions& steps_;
  Controls controls_;
  Engine engine_;
  CurrentFiles files_;
  UiTexts ui_texts_;
  AppContext context_;
  PresetSwitch presets_;
  EarlySettings early_;
  std::vector<RunOnly> run_only_;
  std::optional<std::pair<int, int>> run_only_effect_;  // EffectIndex: file, run
  bool all_off_sent_ = false;
  bool released_ = false;
};

}  // namespace lumiglow
