// One DDP strip as a frame output: each cycle's (delayed) channels as a frame
// of pixels in the lamps' colours. The host's address is looked up in the
// background at the start and again, at most once a second, while the host
// cannot be found or does not answer; each change of that state is one line,
// and the other outputs never wait for it.
//
// Threads: WriteFrame and AllOff under the output stage's lock; Retarget
// through OutputStage::Locked.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/shared_state.h"
#include "outputs/ddp_frame.h"
#include "outputs/frame_output.h"

namespace lumiglow {

// The network side of a strip.
class DdpTransport {
 public:
  enum class Status {
    kLookingUp,  // the address is not known yet: nothing went out
    kNotFound,   // the last look-up found no address: nothing went out
    kSent,
    kNoAnswer,  // the host or its port refused (an ICMP error came back)
  };
  virtual ~DdpTransport() = default;
  // Starts finding `host`'s address without waiting for it. Asked again for
  // the same host and port, the address found before stays in use until a new
  // one is found; another host's sends go nowhere until its address is known.
  virtual void LookUp(const std::string& host, uint16_t port) = 0;
  virtual Status Send(const std::vector<std::vector<uint8_t>>& packets) = 0;
};

class DdpLink : public FrameOutput {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Say = std::function<void(const std::string& line)>;

  // Starts the look-up at once. `colours`: the lamps' colours as the window
  // shows them (read each frame, so a colour chosen there shows at once).
  DdpLink(DdpTransport& transport, const DdpTarget& target, const DisplayColours& colours, Say say,
          Clock clock = std::chrono::steady_clock::now);

  void WriteFrame(const ChannelFrame& frame, int brightness) override;
  // Every pixel black, once; nothing after it.
  void AllOff() override;
  // A new address or pixel count: the strip left behind goes black.
  void Retarget(const DdpTarget& target);

  const DdpTarget& Target() const { return target_; }

 private:
  enum class Told { kNothing, kOn, kNotFound, kNoAnswer };
  void Send(const std::vector<uint8_t>& pixel_bytes);
  void Tell(Told state);

  DdpTransport& transport_;
  DdpTarget target_;
  const DisplayColours& colours_;
  Say say_;
  Clock clock_;
  uint8_t sequence_ = 0;
  Told told_ = Told::kNothing;
  std::chrono::steady_clock::time_point last_look_up_{};
  // Since when sends have gone out without a refusal: a host that refuses
  // every other frame is not taken as answering again.
  std::optional<std::chrono::steady_clock::time_point> clean_since_;
  bool all_off_ = false;
};

}  // namespace lumiglow
