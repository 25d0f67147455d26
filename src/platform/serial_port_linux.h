// SerialPortAccess over libserialport. libserialport knows only the ports it
// finds under /sys/class/tty; a device it refuses (a pseudo-terminal, a link
// outside /dev) is opened with termios directly, with the same line settings.
// A character device that is not a terminal (/dev/null, /dev/zero, ...) is
// never written: it is reported once and not opened again.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <set>

#include "outputs/serial_port_access.h"

namespace lumiglow {

class LinuxSerialPortAccess : public SerialPortAccess {
 public:
  std::vector<std::string> ListPorts() override;
  bool IsDevice(const std::string& path) override;
  Port OpenPort(const std::string& path) override;
  SerialWriteResult WritePort(Port port, const uint8_t* bytes, int count) override;
  void ClosePort(Port port) override;

 private:
  std::mutex mutex_;             // OpenPort runs on the interface thread and the worker
  std::set<dev_t> not_serial_;  // devices found not to be terminals
};

}  // namespace lumiglow
