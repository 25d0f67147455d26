// What the window tests share: a temporary working folder (the data files are
// opened by bare name), a recording stand-in for the other subsystems, and
// small helpers to act as the user.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/app_actions.h"
#include "app/window/app_shell.h"
#include "app/window/qt_text.h"
#include "engine/engine_hooks.h"
#include "platform/autostart.h"
#include "temp_folder.h"
#include "texts/cp1251.h"

namespace lumiglow::testing {

// True only when Qt runs on the xcb platform plugin; under offscreen or any other plugin a real
// window cannot be grabbed from the screen, so such tests skip.
inline bool HaveX() {
  return QGuiApplication::platformName() == QStringLiteral("xcb");
}

inline QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

// Records every call of the other subsystems, in order.
class RecordingActions : public AppActions {
 public:
  // One string per hook call: the hook's name, then any argument after a colon, e.g.
  // SaveChannelColour with channel 3 and colour 5 records "SaveChannelColour:3:5".
  std::vector<std::string> calls;
  std::vector<std::string> presets, languages, effects;
  // Returned as-is by LoadPortLibrary; it stays empty unless a test sets it.
  std::optional<std::string> missing_port_library;

  // Empties only calls; the lists, early and missing_port_library keep their values.
  void Clear() { calls.clear(); }
  EarlySettings ReadEarlySettings(AppContext&) override {
    calls.push_back("ReadEarlySettings");
    return early;
  }
  std::optional<std::string> LoadPortLibrary(AppContext&) override {
    calls.push_back("LoadPortLibrary");
    return missing_port_library;
  }
  void ReadColours(AppContext&) override { calls.push_back("ReadColours"); }
  void ListPresets(AppContext& app) override;
  void ListLanguages(AppContext& app) override;
  void LoadPreset(AppContext&, const std::string& name) override {
    calls.push_back("LoadPreset:" + name);
  }
  void FillEffectBox(AppContext& app) override;
  void LoadEffect(AppContext&, const std::string& name) override {
    calls.push_back("LoadEffect:" + name);
  }
  void ReadControlSettings(AppContext&) override { calls.push_back("ReadControlSettings"); }
  void RecordLockStates(AppContext&) override { calls.push_back("RecordLockStates"); }
  void StartRecording(AppContext&) override { calls.push_back("StartRecording"); }
  void PollUsbDevice(AppContext&) override { calls.push_back("PollUsbDevice"); }
  // The only hook here that also runs the base version, so it returns whatever the base AppActions
  // gives for that language file.
  TrayMenuTexts ApplyLanguage(AppContext& app, const std::string& file_name) override {
    calls.push_back("ApplyLanguage:" + file_name);
    return AppActions::ApplyLanguage(app, file_name);
  }
  void SaveOnLanguageChange(AppContext&, WindowPosition) override {
    calls.push_back("SaveOnLanguageChange");
  }
  void RestoreLockStates(AppContext&) override { calls.push_back("RestoreLockStates"); }
  void SavePreset(AppContext&, const std::string& name) override {
    calls.push_back("SavePreset:" + name);
  }
  void OpenChosenSerialPort(AppContext&) override { calls.push_back("OpenChosenSerialPort"); }
  void SaveWindowPosition(AppContext&, WindowPosition) override {
    calls.push_back("SaveWindowPosition");
  }
  void SaveChannelColour(AppContext&, int channel, int colour) override {
    calls.push_back("SaveChannelColour:" + std::to_string(channel) + ":" + std::to_string(colour));
  }
  void SaveOnExitKeys(AppContext&) override { calls.push_back("SaveOnExitKeys"); }
  void CloseSerialPort(AppContext&) override { calls.push_back("CloseSerialPort"); }
  void SaveOnCloseKeys(AppContext&, WindowPosition p) override {
    // Records the position, e.g. x 900 and y 700 give "SaveOnCloseKeys:900,700".
    calls.push_back("SaveOnCloseKeys:" + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  void AllOffSequence(AppContext&) override { calls.push_back("AllOffSequence"); }

  // Returned by copy from ReadEarlySettings; a test sets it before Start, as the screenshot test
  // does.
  EarlySettings early;
};

class RecordingThresholds : public ThresholdFile {
 public:
  explicit RecordingThresholds(std::vector<std::string>& calls) : calls_(calls) {}
  void LoadThresholds() override { calls_.push_back("LoadThresholds"); }
  void SaveThresholds() override { calls_.push_back("SaveThresholds"); }

 private:
  // A reference into a vector owned elsewhere, which must outlive this object.
  std::vector<std::string>& calls_;
};

class RecordingAutostart : public Autostart {
 public:
  std::vector<std::string> calls;
  bool on = false;
  void SetAutostart(bool now_on, const std::string& name) override {
    calls.push_back((now_on ? "on:" : "off:") + name);
    on = now_on;
  }
  // Ignores the name: one flag, set by the last SetAutostart, answers for every name.
  bool AutostartOn(const std::string&) const override { return on; }
};

// A started shell without the worker thread (the tests drive the engine).
struct ShellFixture : public ::testing::Test {
  // Declared before shell, so members are destroyed in reverse and the folder goes after the
  // shell.
  TempFolder folder{TempFolder::kEnter};
  RecordingActions actions;
  RecordingAutostart autostart;
  std::unique_ptr<AppShell> shell;
  int quits = 0;

  // Overrides start_worker whatever the caller passed. The quit hook is set before StartUp, so a
  // quit during start-up is counted. A failed ASSERT here ends only Start, not the test body that
  // called it.
  void Start(ShellOptions options = {}) {
    options.start_worker = false;
    shell = std::make_unique<AppShell>(actions, autostart, options);
    shell->SetQuit([this] { ++quits; });
    ASSERT_TRUE(shell->StartUp());
  }
  // Destroys the shell first, while actions, autostart and the folder still exist.
  void TearDown() override { shell.reset(); }

  template <typename T>
  T* Widget(int number) {
    // Null when the control is not a T, as qobject_cast gives; usable only after Start has made
    // the shell.
    return qobject_cast<T*>(shell->Window()->Control(number));
  }
};

// As the user choosing an item from the list.
inline void ChooseItem(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  // setCurrentIndex never emits activated, and emits nothing at all when the index is already
  // current; emitting activated by hand reaches the slots bound to the user's choice in both
  // cases.
  emit box->activated(index);
}

}  // namespace lumiglow::testing
