/*
 * Tests DdpLink, which sends frames to one DDP target, against a fake transport and a clock the
 * test sets. The fixture's Cycles queues the transport's answer for a frame, writes the frame and
 * moves the clock 50 ms, so counts of cycles are spans of time. The link looks the host up when
 * built, says one line when frames first go out and one line while a host cannot be found or does
 * not answer, looking it up again once a second. AllOff sends one black frame and ends the
 * sending; Retarget blacks the old strip and looks up only a changed host or port.
 */
#include "outputs/ddp_link.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace lumiglow {
namespace {

using Status = DdpTransport::Status;
using namespace std::chrono_literals;

// Each Send takes the next queued answer, kSent when none is queued, and keeps the packets only
// when they went out (sent or unanswered), so frames holds what a device could have seen.
class FakeTransport : public DdpTransport {
 public:
  void LookUp(const std::string& host, uint16_t port) override {
    look_ups.push_back(host + ":" + std::to_string(port));
  }
  Status Send(const std::vector<std::vector<uint8_t>>& packets) override {
    const Status status = answers.empty() ? Status::kSent : answers.front();
    if (!answers.empty()) answers.pop_front();
    if (status == Status::kSent || status == Status::kNoAnswer) frames.push_back(packets);
    return status;
  }
  std::deque<Status> answers;
  std::vector<std::string> look_ups;
  std::vector<std::vector<std::vector<uint8_t>>> frames;
};

class DdpLinkTest : public ::testing::Test {
 protected:
  DdpLink& Link(const DdpTarget& target) {
    // The log sink collects what the link says and the clock returns now_, which only Cycles
    // moves.
    link_.emplace(
        transport_, target, colours_, [this](const std::string& line) { lines_.push_back(line); },
        [this] { return now_; });
    return *link_;
  }
  // One frame each 50 ms.
  void Cycles(int count, Status answer = Status::kSent) {
    for (int i = 0; i < count; ++i) {
      // Queued before the write, so this very write's Send takes it.
      transport_.answers.push_back(answer);
      link_->WriteFrame(frame_, 15);
      now_ += 50ms;
    }
  }
  // The pixel bytes of a sent frame, its packets put together.
  static std::vector<uint8_t> Pixels(const std::vector<std::vector<uint8_t>>& packets) {
    std::vector<uint8_t> bytes;
    // Skips each packet's 10-byte header.
    for (const auto& p : packets) bytes.insert(bytes.end(), p.begin() + 10, p.end());
    return bytes;
  }

  FakeTransport transport_;
  DisplayColours colours_;
  ChannelFrame frame_;
  std::vector<std::string> lines_;
  std::chrono::steady_clock::time_point now_{};
  std::optional<DdpLink> link_;
};

TEST_F(DdpLinkTest, LooksUpAtOnceAndTellsTheFirstFrameThatWentOut) {
  Link({"wled.local", 4048, 20});
  EXPECT_EQ(transport_.look_ups, std::vector<std::string>{"wled.local:4048"});
  // While the name is still being looked up nothing is sent and nothing is said.
  Cycles(3, Status::kLookingUp);
  EXPECT_TRUE(lines_.empty());
  Cycles(5);
  // The default port 4048 is left out of the line.
  EXPECT_EQ(lines_, std::vector<std::string>{"DDP output to wled.local, 20 pixels"});
  EXPECT_EQ(transport_.look_ups.size(), 1u);
}

TEST_F(DdpLinkTest, FramesCarryTheLampColoursOfTheLitChannels) {
  Link({"h", 4048, 36});
  colours_.ChannelColours[3] = 0x00FF00;  // green, as LedColor.dat writes it
  frame_.ChannelStates[3] = 1;
  link_->WriteFrame(frame_, 15);
  link_->WriteFrame(frame_, 5);
  ASSERT_EQ(transport_.frames.size(), 2u);
  // Brightness 5 scales green 255 to 255 * 5 / 15 = 85.
  for (const auto& [frame, green] : {std::pair{0, 255}, std::pair{1, 85}}) {
    const auto bytes = Pixels(transport_.frames[frame]);
    ASSERT_EQ(bytes.size(), 36u * 3);
    for (int p = 0; p < 36; ++p) {
      const bool lit = DdpPixelChannel(p, 36) == 3;
      EXPECT_EQ(bytes[3 * p + 1], lit ? green : 0) << p;
      EXPECT_EQ(bytes[3 * p], 0);
    }
  }
  EXPECT_EQ(transport_.frames[0][0][1], 1);  // the sequence moves from frame to frame
  EXPECT_EQ(transport_.frames[1][0][1], 2);
}

TEST_F(DdpLinkTest, AHostThatCannotBeFoundIsOneLineAndLookedUpOnceASecond) {
  Link({"nowhere.invalid", 4048, 18});
  // 60 cycles of 50 ms; the not-found line is said once however many frames fail.
  Cycles(60, Status::kNotFound);  // three seconds
  EXPECT_EQ(lines_,
            std::vector<std::string>{"DDP output: nowhere.invalid cannot be found; trying again"});
  EXPECT_EQ(transport_.look_ups.size(), 3u);  // the start, then after one and two seconds
  Cycles(1);
  EXPECT_EQ(lines_.back(), "DDP output to nowhere.invalid, 18 pixels");
}

TEST_F(DdpLinkTest, AHostThatRefusesIsOneLineUntilASecondWentOutUnrefused) {
  Link({"10.0.0.9", 4049, 18});
  Cycles(2);
  // A port without a listener: every other send reports the last one's refusal.
  for (int i = 0; i < 20; ++i) {
    Cycles(1, Status::kNoAnswer);
    Cycles(1);
  }
  EXPECT_EQ(lines_,
            (std::vector<std::string>{"DDP output to 10.0.0.9:4049, 18 pixels",
                                      "DDP output: 10.0.0.9:4049 does not answer; trying again"}));
  EXPECT_GE(transport_.look_ups.size(), 2u);  // the name may have moved
  // 21 sent frames span 1050 ms, more than the second needed to say the target is back.
  Cycles(21);
  EXPECT_EQ(lines_.size(), 3u);
  EXPECT_EQ(lines_.back(), "DDP output to 10.0.0.9:4049, 18 pixels");
}

TEST_F(DdpLinkTest, TheExitSendsOneBlackFrameAndNothingAfter) {
  // 500 pixels make 1500 bytes, more than one packet's 1440.
  Link({"h", 4048, 500});
  frame_.ChannelStates.fill(1);
  link_->AllOff();
  link_->AllOff();
  link_->WriteFrame(frame_, 15);
  ASSERT_EQ(transport_.frames.size(), 1u);
  EXPECT_EQ(transport_.frames[0].size(), 2u);  // 1500 bytes: two packets
  for (uint8_t byte : Pixels(transport_.frames[0])) EXPECT_EQ(byte, 0);
}

TEST_F(DdpLinkTest, ANewAddressBlacksTheOldStripAndLooksUpTheNewOne) {
  Link({"a", 4048, 18});
  frame_.ChannelStates.fill(1);
  link_->WriteFrame(frame_, 15);
  // The black frame goes to the old strip at its old length, 18 pixels, before the link moves on.
  link_->Retarget({"b", 4048, 30});
  ASSERT_EQ(transport_.frames.size(), 2u);
  const auto black = Pixels(transport_.frames[1]);
  EXPECT_EQ(black, std::vector<uint8_t>(18 * 3, 0));
  EXPECT_EQ(transport_.look_ups, (std::vector<std::string>{"a:4048", "b:4048"}));
  link_->WriteFrame(frame_, 15);
  EXPECT_EQ(Pixels(transport_.frames[2]).size(), 30u * 3);
  link_->Retarget({"b", 4048, 40});  // the same strip longer: no new look-up
  EXPECT_EQ(transport_.look_ups.size(), 2u);
}

}  // namespace
}  // namespace lumiglow
