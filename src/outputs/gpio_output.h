// Relays on GPIO lines: channels 1..18 onto up to 18 lines of one GPIO chip,
// a line high (or low, for the active-low relay boards) while its channel is
// lit. A chip that is missing or whose lines another program holds is one line
// on standard error and a new try at most once a second, like the USB
// controller; the rest of the program never waits for it.
//
// Threads: WriteFrame on the worker, AllOff from the output stage's all-off
// sequence, Retarget from the user-interface thread; the output stage's lock
// keeps them apart.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "outputs/frame_output.h"

namespace lumiglow {

inline constexpr int kGpioNoLine = -1;

// GPIO_CHIP (empty: no GPIO output; a name such as gpiochip0, a path, or a
// chip's label), GPIO_LINES (the line offsets of channels 1..18, separated by
// commas or spaces, -1 for none; missing or unreadable entries are none, and
// an offset a channel before already took is none too: one line has one
// state) and GPIO_ACTIVE_LOW (1: a lit channel drives its line low).
struct GpioSettings {
  std::string chip;
  std::array<int, 18> lines;
  bool active_low = false;

  GpioSettings() { lines.fill(kGpioNoLine); }
  bool operator==(const GpioSettings&) const = default;
  // A chip and at least one line.
  bool Enabled() const;
};
GpioSettings ParseGpioSettings(const std::string& chip_text, const std::string& lines_text,
                               const std::string& active_low_text = {});
// GPIO_LINES as written back: 18 numbers separated by commas.
std::string GpioLinesText(const GpioSettings& settings);

// The lines one request holds, in channel order, and the channel each one
// follows.
struct GpioLineMap {
  std::vector<uint32_t> offsets;
  std::vector<int> channels;  // 1..18
};
GpioLineMap MapGpioLines(const GpioSettings& settings);
// Bit i: the logical value of the map's line i (1 = the channel is lit; the
// kernel turns it into a low level for an active-low request).
uint64_t GpioLineValues(const GpioLineMap& map, const std::array<int32_t, 19>& channel_states);

// The kernel's side: a chip's lines requested as outputs.
class GpioLines {
 public:
  enum class Result { kOk, kMissing, kBusy, kRefused };
  virtual ~GpioLines() = default;
  // Requests `offsets` of `chip` as outputs, all logically 0 from the start.
  // `detail`: the system's reason when not kOk.
  virtual Result Request(const std::string& chip, const std::vector<uint32_t>& offsets,
                         bool active_low, std::string& detail) = 0;
  // Bit i of `values` to line i. False when the lines are gone.
  virtual bool Set(uint64_t values) = 0;
  // Gives the lines back to the kernel; nothing when none are held.
  virtual void Release() = 0;
};

class GpioOutput : public FrameOutput {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Say = std::function<void(const std::string& line)>;

  GpioOutput(GpioLines& lines, const GpioSettings& settings, Say say,
             Clock clock = std::chrono::steady_clock::now);
  ~GpioOutput() override;

  void WriteFrame(const ChannelFrame& frame, int brightness) override;
  // Every line off, then released; once. Later frames do nothing.
  void AllOff() override;
  // New settings: the lines held so far go off and back to the kernel, and
  // the new ones are requested at the next frame.
  void Retarget(const GpioSettings& settings);

  bool Held() const { return held_; }

 private:
  bool EnsureHeld();
  void LetGo();

  GpioLines& lines_;
  GpioSettings settings_;
  GpioLineMap map_;
  Say say_;
  Clock clock_;
  bool held_ = false;
  bool tried_ = false;
  std::optional<std::string> said_;  // the last line told
  std::chrono::steady_clock::time_point last_try_{};
  bool all_off_ = false;
};

}  // namespace lumiglow
