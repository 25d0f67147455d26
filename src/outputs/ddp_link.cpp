/*
 * Sends each frame to one DDP strip and tells each change of its state once. Send advances the
 * sequence, hands the packets to the transport and, from the returned status, picks the state to
 * tell and whether a new look-up is due. WriteFrame, AllOff and Retarget's blackout all go through
 * Send.
 */
#include "outputs/ddp_link.h"

#include <utility>

namespace lumiglow {
namespace {

constexpr std::chrono::seconds kRetryInterval{1};

}  // namespace

DdpLink::DdpLink(DdpTransport& transport, const DdpTarget& target, const DisplayColours& colours,
                 Say say, Clock clock)
    : transport_(transport),
      target_(target),
      colours_(colours),
      say_(std::move(say)),
      clock_(std::move(clock)) {
  last_look_up_ = clock_();
  transport_.LookUp(target_.host, target_.port);
}

void DdpLink::Tell(Told state) {
  // A repeated state is dropped, so a strip that stays unreachable gives one line, not one per
  // frame.
  if (state == told_) return;
  told_ = state;
  const std::string where = DdpAddressText(target_);
  switch (state) {
    case Told::kOn:
      say_("DDP output to " + where + ", " + std::to_string(target_.pixels) + " pixels");
      break;
    case Told::kNotFound:
      say_("DDP output: " + target_.host + " cannot be found; trying again");
      break;
    case Told::kNoAnswer:
      say_("DDP output: " + where + " does not answer; trying again");
      break;
    case Told::kNothing:
      break;
  }
}

void DdpLink::Send(const std::vector<uint8_t>& pixel_bytes) {
  sequence_ = NextDdpSequence(sequence_);
  const auto status = transport_.Send(DdpPackets(pixel_bytes, sequence_));
  const auto now = clock_();
  if (status == DdpTransport::Status::kSent) {
    if (!clean_since_) clean_since_ = now;
    // The first answer is told at once; after a refusal, a second of quiet.
    if (told_ == Told::kNothing || told_ == Told::kNotFound ||
        now - *clean_since_ >= kRetryInterval)
      Tell(Told::kOn);
    return;
  }
  clean_since_.reset();
  // Nothing went out, yet no state is told and no new look-up is started while one is still under
  // way.
  if (status == DdpTransport::Status::kLookingUp) return;
  Tell(status == DdpTransport::Status::kNotFound ? Told::kNotFound : Told::kNoAnswer);
  // The name may point somewhere else by now (a controller given a new address).
  if (now - last_look_up_ >= kRetryInterval) {
    last_look_up_ = now;
    transport_.LookUp(target_.host, target_.port);
  }
}

void DdpLink::WriteFrame(const ChannelFrame& frame, int brightness) {
  if (all_off_) return;
  std::array<int32_t, 19> colours{};
  // Slot 0 stays 0; DdpPixels reads only slots 1..18.
  for (int c = 1; c <= 18; ++c) colours[c] = colours_.ChannelColours[c];
  Send(DdpPixels(frame.ChannelStates, colours, brightness, target_.pixels));
}

void DdpLink::AllOff() {
  if (all_off_) return;
  Send(std::vector<uint8_t>(static_cast<std::size_t>(target_.pixels) * 3, 0));
  all_off_ = true;
}

void DdpLink::Retarget(const DdpTarget& target) {
  if (target == target_) return;
  // The old strip goes black at its old pixel count before target_ changes; a change of pixel
  // count alone keeps the look-up and the told state.
  if (!all_off_) Send(std::vector<uint8_t>(static_cast<std::size_t>(target_.pixels) * 3, 0));
  const bool same_host = target.host == target_.host && target.port == target_.port;
  target_ = target;
  if (same_host) return;
  told_ = Told::kNothing;
  clean_since_.reset();
  last_look_up_ = clock_();
  transport_.LookUp(target_.host, target_.port);
}

}  // namespace lumiglow
