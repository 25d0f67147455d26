// GpioLines over the kernel's GPIO character device (uAPI v2, the ioctls of
// linux/gpio.h; no library): /dev/gpiochipN, the lines requested as outputs
// under the consumer name "lumiglow".
#pragma once

#include <string>
#include <vector>

#include "outputs/gpio_output.h"

namespace lumiglow {

// The device path GPIO_CHIP names: a path as it stands, a bare name under
// /dev, or else the first /dev/gpiochip* whose label is the text. Empty when
// no chip matches.
std::string FindGpioChip(const std::string& chip);

class GpioChardevLines : public GpioLines {
 public:
  GpioChardevLines() = default;
  ~GpioChardevLines() override;
  GpioChardevLines(const GpioChardevLines&) = delete;
  GpioChardevLines& operator=(const GpioChardevLines&) = delete;

  Result Request(const std::string& chip, const std::vector<uint32_t>& offsets, bool active_low,
                 std::string& detail) override;
  bool Set(uint64_t values) override;
  void Release() override;

 private:
  int request_fd_ = -1;
  uint64_t mask_ = 0;
};

}  // namespace lumiglow
