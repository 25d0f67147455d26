/*
 * Writes the parallel-port registers through the port-access object under one mutex. Every
 * WriteRegisters overload ends in the bool form, which sends either the cycle's values or the rest
 * values. AllOff writes the rest values and releases the library once. The free functions load
 * that library at start-up and build the warning shown when loading fails.
 */
#include "outputs/parallel_port.h"

#include <string>

#include "controls/controls.h"
#include "controls/user_messages.h"
#include "engine/lpt_weights.h"
#include "engine/shared_state.h"
#include "texts/ui_texts.h"

namespace lumiglow {

void ParallelPort::LptOut(int address, int value) {
  // For example, data 0x1FF becomes 0xFF and control 0x1B becomes 0x0B.
  if (address == kLptDataRegister) value &= 0xFF;
  if (address == kLptControlRegister) value &= 0x0F;
  std::lock_guard lock(mutex_);
  // After AllOff has released the library, every write is ignored.
  if (released_) return;
  access_.Out32(address, value);
}

void ParallelPort::WriteRegisters(const Controls& controls, const SharedState& state) {
  WriteRegisters(controls, state.LptData, state.LptControl);
}

void ParallelPort::WriteRegisters(const Controls& controls, int32_t data, int32_t control) {
  WriteRegisters(controls.State(ctl::kLptButton) == 1, data, control);
}

void ParallelPort::WriteRegisters(bool on, int32_t data, int32_t control) {
  // With the button off, the rest values are still written, so the lines are driven low rather
  // than left as they were.
  if (on) {
    LptOut(kLptDataRegister, data);
    LptOut(kLptControlRegister, control);
  } else {
    LptOut(kLptDataRegister, kLptDataRest);
    LptOut(kLptControlRegister, kLptControlRest);
  }
}

void ParallelPort::AllOff() {
  // LptOut takes the lock itself, so these writes happen before AllOff takes the lock below.
  LptOut(kLptDataRegister, kLptDataRest);
  LptOut(kLptControlRegister, kLptControlRest);
  std::lock_guard lock(mutex_);
  // A second call returns here, so the library is released only once.
  if (released_) return;
  released_ = true;
  access_.ReleasePortLibrary();
}

std::string MissingPortLibraryText(const std::string& library_file) {
  // The language is not applied this early, so the built-in texts always show.
  return UiTexts::BuiltIn(UiText::kMissingFileLine1) + "\r\n" +
         UiTexts::BuiltIn(UiText::kMissingFileLine2) + " " + library_file;
}

bool RequirePortLibrary(PortAccess& access, UserMessages& messages) {
  // When the library loads, no message is shown.
  if (access.LoadPortLibrary()) return true;
  messages.ShowMessage(MessageIcon::kWarning, UiTexts::BuiltIn(UiText::kMissingFileTitle),
                       MissingPortLibraryText(access.PortLibraryFile()));
  return false;
}

}  // namespace lumiglow
