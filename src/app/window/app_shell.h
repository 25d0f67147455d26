// The program's window face: the window, its tray and menu, and the controls
// only a window has, around the core's start-up sequence, control router and
// ways out. Everything here runs on the user-interface thread; the worker
// thread reads and writes the same Controls store and engine state.
#pragma once

#include <QColor>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "app/core/app_actions.h"
#include "app/core/program_core.h"
#include "app/window/aux_windows.h"
#include "app/window/main_window.h"
#include "app/window/qt_translations.h"
#include "app/window/tray_icon.h"
#include "controls/controls.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "engine/worker_thread.h"
#include "platform/autostart.h"
#include "settings/current_files.h"
#include "texts/ui_texts.h"

namespace lumiglow {

struct ShellOptions {
  bool show_at_start = false;  // --show: the window appears at start even with a tray
  bool start_worker = true;    // tests drive the engine themselves
  std::string program_folder;  // where the preset and language listings look
};

class AppShell : public WindowListener, public ProgramFace {
 public:
  // The platform dialogs, replaceable for tests. The colour chooser returns an
  // invalid colour when cancelled, the file chooser an empty text.
  using ColourChooser = std::function<QColor()>;
  using FileChooser = std::function<QString(const QString& title, const QString& filter)>;
  // Ends the event loop (QCoreApplication::exit by default).
  using Quit = std::function<void()>;
  // The warning about the missing port library; blocks until dismissed.
  using Warning = std::function<void(const QString& title, const QString& text)>;
  // Opens an address in the user's browser (QDesktopServices by default).
  using OpenUrl = std::function<void(const QString& url)>;

  AppShell(AppActions& actions, Autostart& autostart, ShellOptions options);
  ~AppShell() override;

  // Start-up from step 3 on (steps 1 and 2 come before the shell exists).
  // Returns false when the program must end at once (no port library).
  bool StartUp(const StartValues& values = {});

  // The tray and its menu.
  void OnTrayLeftPress();
  void OnMenuItem(int item);
  // WindowListener.
  void OnControlEvent(const ControlEvent& event) override;
  void OnMinimised() override;
  void OnMoved() override;
  void OnCloseRequested() override;
  void OnAuxOk(int button);
  void OnUsbPollTick();

  // ProgramFace.
  std::string ProgramFolder() const override { return options_.program_folder; }
  void ShowMissingLibrary(const std::string& title, const std::string& text) override;
  void OnStartupStep(FaceStep step, const EarlySettings& early) override;
  void LanguageApplied(const TrayMenuTexts& texts, const std::string& file) override;
  WindowPosition Position() const override;
  void OnWindowControl(const ControlEvent& event) override;

  void ShowMainWindow();
  void HideMainWindow();
  // The web remote runs at `url` (with its token): the tray offers to open it.
  void OfferWebRemote(const std::string& url);

  void SetColourChooser(ColourChooser chooser) { choose_colour_ = std::move(chooser); }
  void SetFileChooser(FileChooser chooser) { choose_file_ = std::move(chooser); }
  void SetQuit(Quit quit) { quit_ = std::move(quit); }
  void SetWarning(Warning warning) { warn_ = std::move(warning); }
  void SetOpenUrl(OpenUrl open_url) { open_url_ = std::move(open_url); }

  ProgramCore& Core() { return core_; }
  Controls& Ui() { return core_.Ui(); }
  Engine& LightEngine() { return core_.LightEngine(); }
  CurrentFiles& Files() { return core_.Files(); }
  UiTexts& Texts() { return core_.Texts(); }
  AppContext& Context() { return core_.Context(); }
  MainWindow* Window() { return window_.get(); }
  TrayIcon* Tray() { return tray_.get(); }
  AuxWindows& Aux() { return aux_; }
  bool ExitRequested() const { return exit_requested_; }
  bool TrayInUse() const { return tray_in_use_; }
  // Qt's dialogs speak Russian (the built-in texts are in use).
  bool QtDialogsInRussian() const { return qt_translations_.RussianInstalled(); }

 private:
  // The autostart entry's name, and the two buttons greyed as it stands.
  static constexpr const char* kAutostartName = "Lumiglow";
  void ShowAutostartState();
  void OnLoadEffectButton();
  void SaveChannelColour(int channel);

  // The exit paths and the end of every pass.
  void SaveOnExit();
  void SaveOnClose();
  void EndOfPass();

  AppActions& actions_;
  Autostart& autostart_;
  ShellOptions options_;
  ProgramCore core_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<TrayIcon> tray_;
  AuxWindows aux_;
  QtTranslations qt_translations_;
  QTimer usb_poll_timer_;
  WorkerThread worker_;
  bool exit_requested_ = false;  // ExitRequested
  bool loop_ends_ = false;
  bool tray_in_use_ = false;

  ColourChooser choose_colour_;
  FileChooser choose_file_;
  Quit quit_;
  Warning warn_;
  OpenUrl open_url_;
  std::string remote_url_;
};

}  // namespace lumiglow
