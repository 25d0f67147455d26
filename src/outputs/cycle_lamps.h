// The keyboard lamps as the output stage releases them. The lamp step of a
// cycle leaves its wanted lamps here; the output stage of the same cycle takes
// them into the cycle's frame and writes them as that frame leaves, so with an
// output delay the lamps lag the engine as the devices do.
#pragma once

#include <array>
#include <optional>

namespace lumiglow {

class CycleLamps {
 public:
  virtual ~CycleLamps() = default;
  // The stage releases the lamps from now on (true) or no longer (false); while
  // it does not, the lamp step drives them itself.
  virtual void ReleasedByStage(bool released) = 0;
  // Worker, in the device step: the lamp step's GroupLeds of this cycle (Num,
  // Caps, Scroll), or none when that step was not to drive the lamps.
  virtual std::optional<std::array<int, 3>> TakeCycleLamps() = 0;
  // As the cycle's frame leaves (the worker, or the stage's sender).
  virtual void WriteLamps(const std::array<int, 3>& leds) = 0;
};

}  // namespace lumiglow
