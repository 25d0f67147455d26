/*
 * Tests the pure DDP helpers: reading a target address and a pixel count from settings text,
 * spreading a strip's pixels over the 18 channels, turning a lamp colour and brightness into red,
 * green and blue bytes, cutting a frame's bytes into packets with 10-byte headers, and stepping
 * the sequence number. Most tests are tables of text or numbers in and the value expected out. The
 * later tests build on DdpPixelChannel, so its rule of contiguous, even runs underlies the
 * expected pixel bytes.
 */
#include "outputs/ddp_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumiglow {
namespace {

// One parse case: the text as typed and the target expected, or nullopt where the text must be
// refused.
struct AddressCase {
  std::string text;
  std::optional<DdpTarget> want;
};

TEST(DdpAddress, HostAndPortAsWritten) {
  // With no port the target takes 4048; spaces around the text are trimmed; a bare IPv6 address
  // with its many colons is taken whole as the host; ports 0 and 65536 and non-digits are refused.
  const AddressCase cases[] = {
      {"wled-kitchen.local", DdpTarget{"wled-kitchen.local", 4048}},
      {" 192.168.1.50 ", DdpTarget{"192.168.1.50", 4048}},
      {"192.168.1.50:4049", DdpTarget{"192.168.1.50", 4049}},
      {"[fe80::1]:4050", DdpTarget{"fe80::1", 4050}},
      {"[fe80::1]", DdpTarget{"fe80::1", 4048}},
      {"fe80::1", DdpTarget{"fe80::1", 4048}},
      {"", std::nullopt},
      {":4048", std::nullopt},
      {"host:", std::nullopt},
      {"host:0", std::nullopt},
      {"host:65536", std::nullopt},
      {"host:40x", std::nullopt},
      {"[fe80::1", std::nullopt},
      {"[fe80::1]x", std::nullopt},
  };
  for (const AddressCase& c : cases) EXPECT_EQ(ParseDdpAddress(c.text), c.want) << c.text;
}

TEST(DdpAddress, WrittenBackAsTheUserWouldWriteIt) {
  // The default port is left out when written back, and an IPv6 host keeps its brackets only when
  // a port follows it.
  for (const std::string text : {"wled.local", "10.0.0.7:5000", "[fe80::1]:4050", "fe80::1"})
    EXPECT_EQ(DdpAddressText(*ParseDdpAddress(text)), text);
}

TEST(DdpPixels, CountAsRead) {
  // Empty or non-numeric text falls back to 180 pixels, and numbers are held within 1..16384.
  const std::pair<std::string, int> cases[] = {{"", 180}, {"x", 180}, {"300", 300},    {" 60 ", 60},
                                               {"0", 1},  {"-5", 1},  {"99999", 16384}};
  for (const auto& [text, want] : cases) EXPECT_EQ(ParseDdpPixels(text), want) << text;
}

// Every channel gets floor(n/18) or one more pixels, in channel order.
TEST(DdpPixels, ChannelsCutTheStripIntoEvenRuns) {
  // Counts below, at and just above 18, and ones that do not divide by 18, exercise the uneven
  // runs.
  for (int pixels : {1, 17, 18, 19, 50, 180, 181, 1000}) {
    std::vector<int> run(19, 0);
    // Starts at 1 because element 0 is the all-at-once element and no pixel may land on it.
    int previous = 1;
    for (int p = 0; p < pixels; ++p) {
      const int channel = DdpPixelChannel(p, pixels);
      // Channels never go down along the strip, so each channel's pixels form one contiguous run.
      ASSERT_GE(channel, previous) << pixels;
      ASSERT_LE(channel, 18) << pixels;
      previous = channel;
      ++run[channel];
    }
    for (int c = 1; c <= 18; ++c) {
      if (pixels < 18) continue;  // fewer pixels than channels: some channels have none
      EXPECT_GE(run[c], pixels / 18) << pixels << " " << c;
      EXPECT_LE(run[c], pixels / 18 + 1) << pixels << " " << c;
    }
  }
  // 180 pixels give ten per channel: pixels 0..9 are channel 1, pixel 10 starts channel 2, and
  // pixel 179 closes channel 18.
  EXPECT_EQ(DdpPixelChannel(0, 180), 1);
  EXPECT_EQ(DdpPixelChannel(9, 180), 1);
  EXPECT_EQ(DdpPixelChannel(10, 180), 2);
  EXPECT_EQ(DdpPixelChannel(179, 180), 18);
}

struct ColourCase {
  int32_t colour;
  int brightness;
  std::array<uint8_t, 3> want;
};

TEST(DdpPixels, ColourIsRedGreenBlueScaledByTheBrightness) {
  // Red sits in the low byte, so 0x804020 gives red 0x20, green 0x40, blue 0x80; brightness scales
  // each byte by brightness/15, so 255 at 3 gives 51 and 0x0F at 1 gives 1.
  const ColourCase cases[] = {
      {255, 15, {255, 0, 0}},          {255 << 8, 15, {0, 255, 0}},
      {255 << 16, 15, {0, 0, 255}},    {0x804020, 15, {0x20, 0x40, 0x80}},
      {0xFFFFFF, 0, {0, 0, 0}},        {0xFFFFFF, 3, {51, 51, 51}},
      {0xFFFFFF, 20, {255, 255, 255}},  // held at 15
      {0x0F0F0F, 1, {1, 1, 1}},
  };
  for (const ColourCase& c : cases)
    EXPECT_EQ(DdpPixelColour(c.colour, c.brightness), c.want) << c.colour << " " << c.brightness;
}

TEST(DdpPixels, LitChannelsTakeTheirColourAndUnlitOnesAreBlack) {
  std::array<int32_t, 19> states{}, colours{};
  states[0] = 1;  // the all-at-once element is no channel
  states[2] = 1;
  states[18] = 1;
  // Channel c's colour has c in every byte, so each pixel's expected byte names its channel.
  for (int c = 0; c <= 18; ++c) colours[c] = c * 0x010101;
  // Brightness 15 leaves the colours unscaled; 37 pixels split unevenly over the channels.
  const auto bytes = DdpPixels(states, colours, 15, 37);
  ASSERT_EQ(bytes.size(), 37u * 3);
  for (int p = 0; p < 37; ++p) {
    const int c = DdpPixelChannel(p, 37);
    const uint8_t want = states[c] ? static_cast<uint8_t>(c) : 0;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(bytes[3 * p + k], want) << p;
  }
}

struct PacketCase {
  std::size_t bytes;
  std::vector<std::size_t> lengths;
};

TEST(DdpPackets, HeadersOffsetsAndPushOnTheLast) {
  // A packet carries at most 1440 payload bytes: 1443 splits as 1440 and 3, and the largest strip,
  // 49152 bytes, makes 34 full packets and one of 192.
  const PacketCase cases[] = {
      {3, {3}},
      {540, {540}},
      {1440, {1440}},
      {1443, {1440, 3}},
      {16384 * 3,
       [] {
         std::vector<std::size_t> lengths(34, 1440);
         lengths.push_back(16384 * 3 - 34 * 1440);
         return lengths;
       }()},
  };
  for (const PacketCase& c : cases) {
    std::vector<uint8_t> data(c.bytes);
    // A pattern that changes from byte to byte shows a payload taken from the wrong offset.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    const auto packets = DdpPackets(data, 9);
    const std::vector<std::size_t>& lengths = c.lengths;
    ASSERT_EQ(packets.size(), lengths.size()) << c.bytes;
    std::size_t offset = 0;
    for (std::size_t k = 0; k < packets.size(); ++k) {
      const auto& p = packets[k];
      ASSERT_EQ(p.size(), kDdpHeaderSize + lengths[k]);
      // Every packet starts with 0x40 and only the last with 0x41; bytes 4..7 hold the payload's
      // offset in the frame and bytes 8..9 its length, both big-endian.
      EXPECT_EQ(p[0], k + 1 == packets.size() ? 0x41 : 0x40) << c.bytes << " " << k;
      EXPECT_EQ(p[1], 9);
      EXPECT_EQ(p[2], 0x0B);
      EXPECT_EQ(p[3], 1);
      EXPECT_EQ((std::size_t{p[4]} << 24) | (p[5] << 16) | (p[6] << 8) | p[7], offset);
      EXPECT_EQ((std::size_t{p[8]} << 8) | p[9], lengths[k]);
      EXPECT_TRUE(std::equal(p.begin() + 10, p.end(), data.begin() + offset));
      offset += lengths[k];
    }
  }
}

TEST(DdpPackets, SequenceRunsOneToFifteen) {
  uint8_t sequence = 0;
  std::vector<int> seen;
  // Starting from 0, the sequence goes 1..15 and wraps to 1, never back to 0.
  for (int i = 0; i < 17; ++i) seen.push_back(sequence = NextDdpSequence(sequence));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2}));
}

}  // namespace
}  // namespace lumiglow
