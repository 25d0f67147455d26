// The steps of start-up, the control events and the close path that belong to
// the other subsystems, done by them: the settings, preset and language files,
// the effects, the device outputs, the keyboard lamps and the sound input.
// Every face runs the same ones; what differs between faces arrives in
// CoreActionsOptions. Everything it needs of the core arrives with Attach.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/core/app_actions.h"
#include "app/core/device_startup.h"
#include "app/core/keyboard_startup.h"
#include "app/core/open_input.h"
#include "settings/settings_context.h"
#include "settings/settings_file.h"

namespace lumiglow {

class ServerDelay;
class SourceChooser;
class UserMessages;

struct CoreActionsOptions {
  // As --input gives it: default, monitor, pulse:NAME, a file or demo; without
  // `input_given` the INPUT key of setting.dat or the server decides.
  std::string input;
  bool input_given = false;
  // The effects' messages; null: standard error.
  UserMessages* messages = nullptr;
  // An offline render: the thresholds it would save stay in memory, and the
  // keyboard says nothing of hotkeys.
  bool offline = false;
  // The USB presence poll every 500 ms on a thread of its own; false when the
  // face polls (the window's timer calls PollUsbDevice).
  bool usb_poll_thread = false;
  // The sound-source box: the server's sources listed, the choice followed and kept.
  bool source_box = true;
  // No line about hotkeys that cannot work (a run on the terminal without --verbose).
  bool quiet_hotkeys = false;
};

class CoreActions : public AppActions {
 public:
  explicit CoreActions(CoreActionsOptions options);
  // The window's defaults: the input as given, the window's own USB poll.
  CoreActions(std::string input, bool input_given);
  ~CoreActions() override;

  // An input the face opened before start-up (a run without a window refuses a
  // bad one before touching anything); StartRecording starts it.
  void UseInput(OpenedInput input);
  // --ddp: this address instead of DDP's for this run (not saved). Before start-up.
  void UseDdpForRun(std::string address) { ddp_for_run_ = std::move(address); }
  const OpenedInput& Input() const { return input_; }
  // The sound-source box's chooser once recording started; null without one.
  SourceChooser* Sources();
  DeviceStartup& Devices() { return devices_; }
  KeyboardStartup* Keyboard();

  void Attach(AppContext& app) override;
  EarlySettings ReadEarlySettings(AppContext& app) override;
  std::optional<std::string> LoadPortLibrary(AppContext& app) override;
  void ReadColours(AppContext& app) override;
  void ListPresets(AppContext& app) override;
  void ListLanguages(AppContext& app) override;
  void LoadPreset(AppContext& app, const std::string& name) override;
  void FillEffectBox(AppContext& app) override;
  void LoadEffect(AppContext& app, const std::string& name) override;
  void ReadControlSettings(AppContext& app) override;
  void HoldThresholdsForRun(AppContext& app, const std::array<int, 18>& bars) override;
  void RecordLockStates(AppContext& app) override;
  void StartRecording(AppContext& app) override;
  void PollUsbDevice(AppContext& app) override;
  TrayMenuTexts ApplyLanguage(AppContext& app, const std::string& file_name) override;

  void SaveOnLanguageChange(AppContext& app, WindowPosition position) override;
  void RestoreLockStates(AppContext& app) override;
  void RestoreLockStatesOnExit(AppContext& app) override;
  void SavePreset(AppContext& app, const std::string& name) override;
  void OpenChosenSerialPort(AppContext& app) override;
  void ApplyDmxChoice(AppContext& app) override;
  void ApplyDdpChoice(AppContext& app, int control) override;
  void ApplyGpioChoice(AppContext& app, int control) override;
  void ApplyOutputDelay(AppContext& app) override;
  void MeasureOutputDelay(AppContext& app) override;
  void ApplySourceChoice(AppContext& app) override;
  void SaveWindowPosition(AppContext& app, WindowPosition position) override;
  void SaveChannelColour(AppContext& app, int channel, int colour) override;

  void SaveOnExitKeys(AppContext& app) override;
  void CloseSerialPort(AppContext& app) override;
  void SaveOnCloseKeys(AppContext& app, WindowPosition position) override;
  void AllOffSequence(AppContext& app) override;
  void Release(AppContext& app) override;

 private:
  void FollowServerDelay(AppContext& app);
  // Ends the server's figure and the measurement (waiting for it) before the devices go.
  void EndDelayWork();
  // The keyboard lamps leave through the output stage once both exist, and are
  // given back before either goes.
  void ConnectLamps();
  void DisconnectLamps();
  // What the operations share, made when the core attaches.
  struct Session;
  Session& Bind(AppContext& app);

  CoreActionsOptions options_;
  OpenedInput input_;
  std::unique_ptr<Session> session_;
  DeviceStartup devices_;
  ControlSettings control_settings_;  // as read at start-up
  std::string ddp_for_run_;
  // While the server's figure is followed; under delay_mutex_, which the
  // measurement's thread takes too.
  std::unique_ptr<ServerDelay> server_delay_;
  std::mutex delay_mutex_;
  std::thread measure_thread_;
  std::atomic<bool> measuring_{false};
};

}  // namespace lumiglow
