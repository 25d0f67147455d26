/*
 * Finds a GPIO chip by path, by name or by label, and holds a set of its lines as outputs through
 * the kernel's v2 line request. Request releases any earlier request, opens the chip and asks for
 * all the lines at once, each driven off. It then keeps only the line request's descriptor and a
 * mask with one bit per line. Set writes values through that descriptor until Release or the
 * destructor closes it.
 */
#include "platform/gpio_chardev.h"

#include <fcntl.h>
#include <linux/gpio.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace lumiglow {
namespace {

constexpr const char* kConsumer = "lumiglow";

std::string ChipLabel(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  gpiochip_info info{};
  const bool read = ::ioctl(fd, GPIO_GET_CHIPINFO_IOCTL, &info) == 0;
  ::close(fd);
  // strnlen bounds the label, which need not end inside its array.
  return read ? std::string(info.label, strnlen(info.label, sizeof info.label)) : std::string();
}

}  // namespace

std::string FindGpioChip(const std::string& chip) {
  if (chip.empty()) return {};
  // Anything containing a slash is taken as a path, unchecked.
  if (chip.find('/') != std::string::npos) return chip;
  std::error_code error;
  if (chip.rfind("gpiochip", 0) == 0 && std::filesystem::exists("/dev/" + chip, error))
    return "/dev/" + chip;
  std::vector<std::string> chips;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("gpiochip", 0) == 0) chips.push_back(entry.path().string());
  }
  // Sorted by name, so gpiochip10 is asked before gpiochip2.
  std::sort(chips.begin(), chips.end());
  for (const std::string& path : chips)
    if (ChipLabel(path) == chip) return path;
  return {};
}

GpioChardevLines::~GpioChardevLines() {
  Release();
}

GpioLines::Result GpioChardevLines::Request(const std::string& chip,
                                            const std::vector<uint32_t>& offsets, bool active_low,
                                            std::string& detail) {
  // Re-requesting frees the lines held before, even when this request then fails.
  Release();
  if (offsets.empty() || offsets.size() > GPIO_V2_LINES_MAX) {
    detail = "no lines to request";
    return Result::kRefused;
  }
  const std::string path = FindGpioChip(chip);
  if (path.empty()) return Result::kMissing;
  const int chip_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (chip_fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENODEV || error == ENXIO) return Result::kMissing;
    detail = std::strerror(error);
    return Result::kRefused;
  }
  gpio_v2_line_request request{};
  for (size_t i = 0; i < offsets.size(); ++i) request.offsets[i] = offsets[i];
  request.num_lines = static_cast<uint32_t>(offsets.size());
  std::strncpy(request.consumer, kConsumer, sizeof request.consumer - 1);
  request.config.flags = GPIO_V2_LINE_FLAG_OUTPUT | (active_low ? GPIO_V2_LINE_FLAG_ACTIVE_LOW : 0);
  // Every line starts off: a relay must not click on while the lines are taken.
  const uint64_t mask = offsets.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << offsets.size()) - 1;
  request.config.num_attrs = 1;
  request.config.attrs[0].attr.id = GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES;
  request.config.attrs[0].attr.values = 0;
  request.config.attrs[0].mask = mask;
  const int status = ::ioctl(chip_fd, GPIO_V2_GET_LINE_IOCTL, &request);
  // errno is kept before close can overwrite it.
  const int error = errno;
  ::close(chip_fd);
  if (status != 0) {
    // Another consumer holds one of the lines.
    if (error == EBUSY) return Result::kBusy;
    detail = std::strerror(error);
    return Result::kRefused;
  }
  // The line request has its own descriptor, so closing the chip above leaves the lines held.
  request_fd_ = request.fd;
  mask_ = mask;
  return Result::kOk;
}

bool GpioChardevLines::Set(uint64_t values) {
  if (request_fd_ < 0) return false;
  gpio_v2_line_values line_values{};
  // Bit i drives offsets[i], and bits beyond the requested lines are dropped; with active_low the
  // kernel inverts the level.
  line_values.bits = values & mask_;
  line_values.mask = mask_;
  return ::ioctl(request_fd_, GPIO_V2_LINE_SET_VALUES_IOCTL, &line_values) == 0;
}

void GpioChardevLines::Release() {
  if (request_fd_ < 0) return;
  ::close(request_fd_);
  request_fd_ = -1;
  mask_ = 0;
}

}  // namespace lumiglow
