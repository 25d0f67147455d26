/*
 * Builds the 21-byte serial frame, orders and lists serial ports in ComPortBox, and owns the one
 * output port a SerialLink writes to. ScanSerialPorts fills the box and ends in
 * OpenChosenSerialPort, which maps the selected item back to a path and opens it. WriteFrame then
 * sends one frame per call while serial_active_ is 1. A failed open or write sets lost_ and stamps
 * last_reopen_try_, and later WriteFrame calls go through ReopenLost, which tries again at most
 * once per kReopenInterval. port_, port_path_, lost_ and last_reopen_try_ are changed only under
 * port_mutex_.
 */
#include "outputs/serial_link.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "controls/controls.h"
#include "engine/shared_state.h"
#include "texts/cp1251.h"

namespace lumiglow {
namespace {

// Never inside a device path: 0x97 is a UTF-8 continuation byte, and no
// continuation byte follows a blank.
constexpr std::string_view kAbsentSeparator = " \x97 ";

bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Compares two runs of digits by value, however long they are.
int CompareNumbers(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
  while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
  // Once leading zeros are gone, the longer run is the larger number, and runs of equal length
  // compare by character, which for digits is numeric order. E.g. "007" against "10" becomes "7"
  // against "10", shorter, so -1. A run of only zeros keeps one '0'.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

}  // namespace

SerialFrameBytes SerialFrame(const std::array<int32_t, 19>& channel_states, int brightness,
                             int step) {
  SerialFrameBytes frame{};
  frame[0] = 0xFF;
  // Byte c carries channel c, so channel_states[0] is never sent; any non-zero state counts as on.
  for (int c = 1; c <= 18; ++c) frame[c] = channel_states[c] != 0 ? 0xFE : 0x00;
  // Out-of-range bar values are clamped, not wrapped: 300 becomes 255 and -5 becomes 0.
  frame[19] = static_cast<uint8_t>(std::clamp(brightness, 0, 255));
  frame[20] = static_cast<uint8_t>(std::clamp(step, 0, 255));
  return frame;
}

SerialFrameBytes SerialFrame(const Controls& controls, const SharedState& state) {
  std::array<int32_t, 19> channel_states{};
  for (int c = 0; c <= 18; ++c) channel_states[c] = state.ChannelStates[c];
  return SerialFrame(channel_states, controls.State(ctl::kBrightBar),
                     controls.State(ctl::kStepBar));
}

bool PortNameLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Where both names have a digit, the whole digit runs are compared as numbers and skipped;
    // otherwise bytes compare as unsigned. E.g. "/dev/ttyS2" against "/dev/ttyS10": the prefixes
    // match, then "2" is shorter than "10", so true.
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t i_end = i, j_end = j;
      while (i_end < a.size() && IsDigit(a[i_end])) ++i_end;
      while (j_end < b.size() && IsDigit(b[j_end])) ++j_end;
      const int order = CompareNumbers(std::string_view(a).substr(i, i_end - i),
                                       std::string_view(b).substr(j, j_end - j));
      if (order != 0) return order < 0;
      i = i_end;
      j = j_end;
    } else {
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      ++i;
      ++j;
    }
  }
  // When one name runs out first, the shorter is less: the result is true only when b still has
  // characters left.
  if ((i < a.size()) != (j < b.size())) return j < b.size();
  return a < b;  // equal by value ("ttyS01" and "ttyS1"): any fixed order
}

std::string AbsentPortItem(const std::string& port, const std::string& mark) {
  return port + std::string(kAbsentSeparator) + mark;
}

std::string SerialPortOfItem(const std::string& item) {
  // find gives npos for an item without the separator, and substr(0, npos) keeps the whole item,
  // so a plain path maps to itself.
  return item.substr(0, item.find(kAbsentSeparator));
}

std::string BuiltInAbsentMark() {
  return Cp1251FromUtf8("нет");
}

SerialLink::SerialLink(SerialPortAccess& ports, Controls& controls, SharedState& state, Clock clock)
    : ports_(ports), controls_(controls), state_(state), clock_(std::move(clock)) {}

SerialLink::~SerialLink() {
  // Under the lock so a worker's write cannot meet the port while it is closed; ClosePort is
  // called even when port_ is 0.
  std::lock_guard lock(port_mutex_);
  ports_.ClosePort(port_);
  port_ = 0;
}

void SerialLink::ScanSerialPorts(const std::string& rs232) {
  controls_.ClearItems(ctl::kComPortBox);
  // The empty item is index 0 and stays selected unless rs232 matches a listed port, so no saved
  // port means no serial output.
  controls_.AddItem(ctl::kComPortBox, std::string());
  controls_.SetState(ctl::kComPortBox, 0);

  std::vector<std::string> candidates = ports_.ListPorts();
  // A device path; "Нет" or a name from another system names no port.
  const bool saved_port = rs232.starts_with('/');
  // The saved path is added to the enumerated ones; after sorting, equal names sit side by side
  // and std::unique drops the duplicate.
  if (saved_port) candidates.push_back(rs232);
  std::sort(candidates.begin(), candidates.end(), PortNameLess);
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  int count = 0;
  for (const std::string& path : candidates) {
    if (path.empty()) continue;
    // Missing ports and ports another program holds do not open and are not listed.
    const SerialPortAccess::Port probe = ports_.OpenPort(path);
    // Only the saved port survives a failed open, which keeps it listed, marked absent and
    // selected.
    if (probe == 0 && path != rs232) continue;
    // count equals the item's index in the box, since index 0 is the empty item.
    ++count;
    controls_.AddItem(ctl::kComPortBox,
                      probe == 0 ? AbsentPortItem(path, BuiltInAbsentMark()) : path);
    if (path == rs232) controls_.SetState(ctl::kComPortBox, count);
    ports_.ClosePort(probe);
  }
  OpenChosenSerialPort();
}

void SerialLink::OpenChosenSerialPort() {
  // An absent item yields its bare path, so a missing saved port is still tried below.
  const std::string path = SerialPortOfItem(controls_.Text(ctl::kComPortBox));
  std::lock_guard lock(port_mutex_);
  if (serial_active_ == 1) {
    ports_.ClosePort(port_);
    port_ = 0;
    serial_active_ = 0;
  }
  lost_ = false;
  port_path_.clear();
  if (path.empty()) return;  // the empty item names no port
  port_path_ = path;
  // serial_active_ becomes 1 even when the open fails, so WriteFrame keeps retrying this path
  // through ReopenLost.
  serial_active_ = 1;
  port_ = ports_.OpenPort(path);
  if (port_ != 0) return;
  lost_ = true;
  last_reopen_try_ = clock_();
}

bool SerialLink::ReopenLost() {
  if (!lost_) return false;
  const auto now = clock_();
  // Before kReopenInterval has passed since the last try, it returns false without touching the
  // port.
  if (now - last_reopen_try_ < kReopenInterval) return false;
  last_reopen_try_ = now;
  port_ = ports_.OpenPort(port_path_);
  if (port_ == 0) return false;
  lost_ = false;
  // Index 0 is the empty item; every item naming port_path_, marked or not, is rewritten as the
  // bare path, which drops the mark.
  for (int i = 1; i < controls_.ItemCount(ctl::kComPortBox); ++i) {
    if (SerialPortOfItem(controls_.ItemText(ctl::kComPortBox, i)) == port_path_)
      controls_.SetItemText(ctl::kComPortBox, i, port_path_);
  }
  return true;
}

// serial_active_ and port_path_ stay; with lost_ false, a later WriteFrame finds port_ 0,
// ReopenLost returns false, and nothing is written.
void SerialLink::CloseOutputPort() {
  std::lock_guard lock(port_mutex_);
  ports_.ClosePort(port_);
  port_ = 0;
  lost_ = false;
}

void SerialLink::WriteFrame() {
  std::array<int32_t, 19> channel_states{};
  for (int c = 0; c <= 18; ++c) channel_states[c] = state_.ChannelStates[c];
  WriteFrame(channel_states);
}

void SerialLink::WriteFrame(const std::array<int32_t, 19>& channel_states) {
  if (serial_active_ != 1) return;
  const SerialFrameBytes frame =
      SerialFrame(channel_states, controls_.State(ctl::kBrightBar), controls_.State(ctl::kStepBar));
  std::lock_guard lock(port_mutex_);
  // port_ 0 means a port being retried (lost_) or one closed for good; only the first gets an
  // attempt.
  if (port_ == 0 && !ReopenLost()) return;
  if (ports_.WritePort(port_, frame.data(), kSerialFrameSize) == SerialWriteResult::kFailed) {
    // Closing at once frees the device node, so an adapter plugged back in
    // gets the same name again.
    ports_.ClosePort(port_);
    // With lost_ set and the time stamped, the next try comes no sooner than kReopenInterval from
    // now.
    port_ = 0;
    lost_ = true;
    last_reopen_try_ = clock_();
  }
}

}  // namespace lumiglow
