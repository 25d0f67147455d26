/*
 * Owns the device outputs and feeds them to one OutputStage that the engine's hooks drive. The
 * parallel port is built on the port access. Prepare makes the serial link once the engine is
 * known, and Start makes the USB link and the stage, then hooks the stage into the engine. The
 * DMX, DDP, GPIO, delay and relay setters work on either side of Start: before it they hold values
 * or outputs that Start attaches, and after it they change things under the stage's lock. Exit
 * stops the poll thread and sends the all-off sequence, and the destructor calls it.
 */
#include "app/core/device_startup.h"

#include <chrono>
#include <cstdio>

#include "engine/engine.h"
#include "outputs/output_stage.h"
#include "outputs/parallel_port.h"
#include "outputs/serial_link.h"
#include "outputs/usb_link.h"
#include "platform/gpio_chardev.h"
#include "platform/hidapi_access.h"
#include "platform/ieee1284_port.h"
#include "platform/ola_dmx_sender.h"
#include "platform/serial_port_linux.h"
#include "platform/udp_ddp_transport.h"
#include "settings/settings_file.h"
#include "texts/terminal_lines.h"

namespace lumiglow {
namespace {

constexpr std::chrono::milliseconds kUsbPollPeriod{500};

void SayOnStandardError(const std::string& line) {
  SayOnTerminal(line);
}

}  // namespace

DeviceStartup::DeviceStartup()
    : DeviceStartup(std::make_unique<HidapiAccess>(), std::make_unique<LinuxSerialPortAccess>(),
                    std::make_unique<Ieee1284PortAccess>()) {}

DeviceStartup::DeviceStartup(std::unique_ptr<HidAccess> hid,
                             std::unique_ptr<SerialPortAccess> serial_ports,
                             std::unique_ptr<PortAccess> port)
    : hid_(std::move(hid)),
      serial_ports_(std::move(serial_ports)),
      port_(std::move(port)),
      lpt_(std::make_unique<ParallelPort>(*port_)) {
  // Called once at construction; its result is not looked at.
  hid_->HidLoadLibrary();  // failures are not reported: no controller is ever found
}

DeviceStartup::~DeviceStartup() {
  Exit();
}

bool DeviceStartup::RequirePortLibrary(UserMessages& messages) {
  return lumiglow::RequirePortLibrary(*port_, messages);
}

void DeviceStartup::Prepare(Engine& engine) {
  // Only the first engine is kept; later calls change nothing.
  if (engine_) return;
  engine_ = &engine;
  serial_ = std::make_unique<SerialLink>(*serial_ports_, engine.Ui(), engine.State());
}

void DeviceStartup::ScanSerialPorts(const std::string& rs232) {
  if (serial_) serial_->ScanSerialPorts(rs232);
}

bool DeviceStartup::LoadPortLibrary() {
  return port_->LoadPortLibrary();
}

std::string DeviceStartup::PortLibraryFile() const {
  return port_->PortLibraryFile();
}

void DeviceStartup::Start(uint16_t vid, uint16_t pid, bool poll_thread) {
  // Needs Prepare first and makes the stage once; the USB link comes first because the stage takes
  // its pointer.
  if (!engine_ || stage_) return;
  usb_ = std::make_unique<UsbLink>(*hid_, engine_->Ui(), engine_->State(), vid, pid);
  {
    // A delay set from another thread either lands in out_delay_ms_ before this copy or finds
    // stage_ and forwards to it.
    std::lock_guard lock(stage_mutex_);
    stage_ = std::make_unique<OutputStage>(usb_.get(), serial_.get(), lpt_.get());
    stage_->SetOutputDelayMs(out_delay_ms_);
  }
  // Outputs made before Start are attached here; those made later attach themselves in their
  // setters.
  if (dmx_) stage_->Attach(dmx_.get());
  for (DdpStrip& strip : ddp_) stage_->Attach(strip.link.get());
  if (gpio_) stage_->Attach(gpio_.get());
  stage_->Relays().SetMinimum(std::chrono::milliseconds(relay_min_ms_));
  // The first presence poll runs on this thread before any poll thread starts.
  usb_->PollUsbDevice();
  if (poll_thread) poll_thread_ = std::thread([this] { PollLoop(); });

  // The hooks are copied and written back with only the stage changed, so the engine's other hooks
  // stay as they were.
  EngineHooks hooks = engine_->Hooks();
  hooks.output_stage = stage_.get();
  engine_->SetHooks(hooks);
}

void DeviceStartup::SetOutputDelayMs(int ms) {
  std::lock_guard lock(stage_mutex_);
  out_delay_ms_ = ms;
  if (stage_) stage_->SetOutputDelayMs(ms);
}

void DeviceStartup::ApplyDmxChoice(const Controls& controls, bool brightness_level) {
  const DmxSettings dmx = ChosenDmxSettings(controls, brightness_level);
  SaveDmxSettings(dmx);
  SetDmx(dmx);
}

void DeviceStartup::SetDmx(const DmxSettings& dmx) {
  if (dmx_) {
    // An existing link is kept and only retargeted, also to settings with no universe.
    BetweenStages([&] { dmx_->Retarget(dmx); });
    return;
  }
  // No link until a universe is chosen: the daemon is never asked otherwise.
  if (!dmx.universe) return;
  dmx_sender_ = std::make_unique<OlaDmxSender>();
  dmx_ = std::make_unique<DmxLink>(*dmx_sender_, dmx, SayOnStandardError);
  if (stage_) stage_->Attach(dmx_.get());
}

void DeviceStartup::SetDdp(const std::vector<DdpTarget>& targets) {
  // Without Prepare the whole call is ignored, the targets too, since new links need the engine's
  // colours.
  if (!engine_) return;
  ddp_targets_ = targets;
  for (std::size_t k = 0; k < targets.size() && k < ddp_.size(); ++k)
    BetweenStages([&] { ddp_[k].link->Retarget(targets[k]); });
  // Example: three strips and one target. Strip 0 is retargeted, then strips 2 and 1 go black
  // between stages and are detached before being destroyed, so the stage never holds a dead link.
  while (ddp_.size() > targets.size()) {
    DdpLink* leaving = ddp_.back().link.get();
    BetweenStages([leaving] { leaving->AllOff(); });
    if (stage_) stage_->Detach(leaving);
    ddp_.pop_back();
  }
  for (std::size_t k = ddp_.size(); k < targets.size(); ++k) {
    DdpStrip strip;
    // Each strip owns its transport; transport is declared before link in DdpStrip, so the link is
    // destroyed first.
    strip.transport = std::make_unique<UdpDdpTransport>();
    strip.link = std::make_unique<DdpLink>(*strip.transport, targets[k], engine_->Colours(),
                                           SayOnStandardError);
    if (stage_) stage_->Attach(strip.link.get());
    ddp_.push_back(std::move(strip));
  }
}

void DeviceStartup::SetGpio(const GpioSettings& gpio) {
  if (gpio_) {
    BetweenStages([&] { gpio_->Retarget(gpio); });
    return;
  }
  // No chip is opened until lines are named.
  if (!gpio.Enabled()) return;
  gpio_lines_ = std::make_unique<GpioChardevLines>();
  gpio_ = std::make_unique<GpioOutput>(*gpio_lines_, gpio, SayOnStandardError);
  if (stage_) stage_->Attach(gpio_.get());
}

void DeviceStartup::SetRelayMinMs(int ms) {
  relay_min_ms_ = ms;
  // Kept for a later Start; with a running stage it is set under the stage's lock.
  if (stage_) stage_->Locked([&] { stage_->Relays().SetMinimum(std::chrono::milliseconds(ms)); });
}

void DeviceStartup::BetweenStages(const std::function<void()>& change) {
  if (stage_) {
    stage_->Locked(change);
  } else {
    change();
  }
}

// Setting the delay and outputs before Start means Start attaches them to the new stage.
void DeviceStartup::Start(Engine& engine, const DeviceSettings& settings) {
  Prepare(engine);
  SetOutputDelayMs(settings.out_delay_ms);
  SetDmx(settings.dmx);
  SetDdp(settings.ddp);
  SetGpio(settings.gpio);
  SetRelayMinMs(settings.relay_min_ms);
  // The serial scan runs only when the settings file was opened.
  if (settings.settings_opened) ScanSerialPorts(settings.rs232);
  Start(settings.vid, settings.pid);
}

void DeviceStartup::PollLoop() {
  std::unique_lock lock(poll_mutex_);
  // wait_for returns false on a 500 ms timeout, which polls, and true once poll_stop_ is set,
  // which ends the loop.
  while (!poll_wake_.wait_for(lock, kUsbPollPeriod, [this] { return poll_stop_; })) {
    // The lock is let go during the poll so Exit can set the stop flag without waiting.
    lock.unlock();
    usb_->PollUsbDevice();
    lock.lock();
  }
}

void DeviceStartup::Exit() {
  // Before Start there is nothing to turn off, and exited_ stays false, so an Exit after a later
  // Start still runs.
  if (!stage_ || exited_) return;
  exited_ = true;
  {
    // Setting the flag under the lock before notify_all means the loop cannot miss the wake-up.
    std::lock_guard lock(poll_mutex_);
    poll_stop_ = true;
  }
  poll_wake_.notify_all();
  if (poll_thread_.joinable()) poll_thread_.join();
  // OutputsSuspended is set before the all-off sequence is sent.
  engine_->State().OutputsSuspended = 1;
  stage_->AllOffSequence(engine_->State());
}

}  // namespace lumiglow
