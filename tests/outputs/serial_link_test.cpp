/*
 * Tests the serial output link: how a frame is laid out from channel states, brightness and step,
 * how port names are ordered, and how SerialLink fills the port box, opens the chosen port and
 * writes frames. The fixture connects SerialLink to fake ports, a Controls and a SharedState. It
 * also gives the link a clock that the tests move by hand, so the reopen timing can be stepped
 * without waiting. Each fixture test calls ScanSerialPorts first, then OpenChosenSerialPort,
 * WriteFrame or CloseOutputPort. It then reads back the fake's open paths, call log and written
 * frames.
 */
#include "outputs/serial_link.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "controls/controls.h"
#include "engine/shared_state.h"
#include "outputs/fake_devices.h"

namespace lumiglow {
namespace {

using testing::FakeSerialPorts;
using Clock = std::chrono::steady_clock;

// Copies the frame into a vector so EXPECT_EQ can compare it with ExpectedFrame and print both on
// failure.
std::vector<uint8_t> Bytes(const SerialFrameBytes& frame) {
  return {frame.begin(), frame.end()};
}

// Builds the 21-byte frame the tests expect: a 0xFF start byte, then one byte per channel 1 to 18
// (0xFE when on, 0x00 when off), then brightness and step. For on = {2}, brightness 11 and step 40
// this gives FF 00 FE 00 … 00 0B 28.
std::vector<uint8_t> ExpectedFrame(std::initializer_list<int> on, uint8_t brightness,
                                   uint8_t step) {
  std::vector<uint8_t> frame(21, 0x00);
  frame[0] = 0xFF;
  for (int c : on) frame[c] = 0xFE;
  frame[19] = brightness;
  frame[20] = step;
  return frame;
}

TEST(SerialFrame, EdgeCases) {
  struct Case {
    const char* name;
    std::initializer_list<int> on;
    int brightness, step;
    std::vector<uint8_t> expected;
  };
  // Step 255 becomes 0xFF, the same value as the start byte; the expected frame shows it is
  // written unchanged, with no escaping.
  const Case cases[] = {
      {"all off at the start positions", {}, 11, 40, ExpectedFrame({}, 0x0B, 0x28)},
      {"channels 1 and 18", {1, 18}, 11, 40, ExpectedFrame({1, 18}, 0x0B, 0x28)},
      {"step 255 looks like the start byte", {}, 0, 255, ExpectedFrame({}, 0x00, 0xFF)},
      {"every channel, far ends",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
       15,
       0,
       ExpectedFrame({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, 0x0F, 0x00)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Index 0 stays zero; only indices 1 to 18 appear in the frame.
    std::array<int32_t, 19> states{};
    for (int channel : c.on) states[channel] = 1;
    EXPECT_EQ(Bytes(SerialFrame(states, c.brightness, c.step)), c.expected);
  }
}

TEST(SerialFrame, ElementZeroAndThePinMapPlayNoPart) {
  Controls controls;
  SharedState state;
  state.ChannelStates[0] = 1;
  state.ChannelStates[3] = 1;
  controls.SetState(ctl::PinBox(1), 3);
  // The pin map and element 0 change nothing here: only channel 3 is on, and a default Controls
  // gives brightness 11 and step 40.
  EXPECT_EQ(Bytes(SerialFrame(controls, state)), ExpectedFrame({3}, 11, 40));
}

TEST(PortNameLess, SortsNumbersByValue) {
  std::vector<std::string> names = {"/dev/ttyUSB0", "/dev/ttyS10",  "/dev/ttyS2", "/dev/ttyACM1",
                                    "/dev/ttyS1",   "/dev/rfcomm0", "/dev/ttyS0"};
  // A number at the end of a name compares by value, so ttyS2 sorts before ttyS10; differing
  // prefixes compare as text.
  std::sort(names.begin(), names.end(), PortNameLess);
  EXPECT_EQ(names,
            (std::vector<std::string>{"/dev/rfcomm0", "/dev/ttyACM1", "/dev/ttyS0", "/dev/ttyS1",
                                      "/dev/ttyS2", "/dev/ttyS10", "/dev/ttyUSB0"}));
  EXPECT_FALSE(PortNameLess("/dev/ttyS1", "/dev/ttyS1"));
  // A name without a number sorts before the same name with one.
  EXPECT_TRUE(PortNameLess("/dev/ttyS", "/dev/ttyS0"));
}

class SerialLinkTest : public ::testing::Test {
 protected:
  std::vector<std::string> Items() const {
    std::vector<std::string> items;
    for (int i = 0; i < controls_.ItemCount(ctl::kComPortBox); ++i)
      items.push_back(controls_.ItemText(ctl::kComPortBox, i));
    return items;
  }
  // Selects an item in the port box and asks the link to open it, as a user's choice in the box
  // would.
  void Choose(int item) {
    controls_.SetState(ctl::kComPortBox, item);
    link_.OpenChosenSerialPort();
  }
  // Keeps only the path of each written frame; the fake's frame list is emptied by the call.
  std::vector<std::string> FramePaths() {
    std::vector<std::string> paths;
    for (const auto& [path, frame] : ports_.TakeFrames()) paths.push_back(path);
    return paths;
  }

  FakeSerialPorts ports_;
  Controls controls_;
  SharedState state_;
  // The link reads time only through the lambda below, so tests step the reopen timing by adding
  // to now_.
  Clock::time_point now_ = Clock::time_point{} + std::chrono::hours(1);
  SerialLink link_{ports_, controls_, state_, [this] { return now_; }};
};

TEST_F(SerialLinkTest, ScanListsOpeningPortsInNameOrderAndChoosesTheSavedOne) {
  ports_.Add("/dev/ttyS10");
  ports_.Add("/dev/ttyS2");
  ports_.Add("/dev/ttyUSB0");
  ports_.Add("/dev/ttyS3", {.opens = false});  // held by another program
  link_.ScanSerialPorts("/dev/ttyS10");
  // Item 0 is the empty entry, and ports that open follow in PortNameLess order. ttyS3 fails to
  // open and is not the saved port, so it is left out, which puts the saved ttyS10 at index 2.
  EXPECT_EQ(Items(), (std::vector<std::string>{"", "/dev/ttyS2", "/dev/ttyS10", "/dev/ttyUSB0"}));
  EXPECT_EQ(controls_.State(ctl::kComPortBox), 2);
  EXPECT_EQ(link_.SerialActive(), 1);
  // The other ports were opened only to probe them and are closed again.
  EXPECT_EQ(ports_.OpenPaths(), std::vector<std::string>{"/dev/ttyS10"});  // probes closed
}

TEST_F(SerialLinkTest, ScanChoices) {
  struct Case {
    const char* name;
    std::string rs232;
    std::vector<std::string> items;
    int selected;
    int active;
  };
  const Case cases[] = {
      {"no saved port", "", {"", "/dev/ttyS0", "/dev/ttyS1"}, 0, 0},
      // Kept, marked and chosen, so it is saved back and opened when it appears.
      {"saved port absent",
       "/dev/ttyUSB3",
       {"", "/dev/ttyS0", "/dev/ttyS1", AbsentPortItem("/dev/ttyUSB3", BuiltInAbsentMark())},
       3,
       1},
      {"saved port in use by another program",
       "/dev/ttyS5",
       {"", "/dev/ttyS0", "/dev/ttyS1", AbsentPortItem("/dev/ttyS5", BuiltInAbsentMark())},
       3,
       1},
      {"no port named", "Нет", {"", "/dev/ttyS0", "/dev/ttyS1"}, 0, 0},
      {"a text from another system", "COM3", {"", "/dev/ttyS0", "/dev/ttyS1"}, 0, 0},
      {"a device the enumeration does not show",
       "/dev/pts/4",
       {"", "/dev/pts/4", "/dev/ttyS0", "/dev/ttyS1"},
       1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSerialPorts ports;
    ports.Add("/dev/ttyS1");
    ports.Add("/dev/ttyS0");
    // ttyS5 is listed but cannot be opened, and /dev/pts/4 opens but is not listed. The cases
    // expect the first to be marked absent when saved, and the second to be inserted in name order
    // without a mark.
    ports.Add("/dev/ttyS5", {.opens = false});
    ports.Add("/dev/pts/4", {.enumerated = false});
    Controls controls;
    SharedState state;
    // Built without a clock argument, unlike the fixture's link.
    SerialLink link(ports, controls, state);
    link.ScanSerialPorts(c.rs232);
    std::vector<std::string> items;
    for (int i = 0; i < controls.ItemCount(ctl::kComPortBox); ++i)
      items.push_back(controls.ItemText(ctl::kComPortBox, i));
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(controls.State(ctl::kComPortBox), c.selected);
    EXPECT_EQ(link.SerialActive(), c.active);
  }
}

TEST_F(SerialLinkTest, FramesFlowOnlyWhileActive) {
  // Before any scan no port is active, so nothing is written.
  link_.WriteFrame();
  EXPECT_TRUE(ports_.TakeFrames().empty());
  ports_.Add("/dev/ttyS0");
  link_.ScanSerialPorts("/dev/ttyS0");
  state_.ChannelStates[2] = 1;
  link_.WriteFrame();
  const auto frames = ports_.TakeFrames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].second, ExpectedFrame({2}, 11, 40));
}

TEST_F(SerialLinkTest, ChoosingAnotherPortClosesTheFirstBeforeOpeningIt) {
  ports_.Add("/dev/ttyS0");
  ports_.Add("/dev/ttyS1");
  link_.ScanSerialPorts("/dev/ttyS0");
  ports_.TakeLog();
  Choose(2);
  // The old port is closed before the new one is opened.
  EXPECT_EQ(ports_.TakeLog(), (std::vector<std::string>{"close /dev/ttyS0", "open /dev/ttyS1"}));
  link_.WriteFrame();
  EXPECT_EQ(FramePaths(), std::vector<std::string>{"/dev/ttyS1"});
}

TEST_F(SerialLinkTest, ChoosingTheEmptyItemClosesThePortAndStopsTheFrames) {
  ports_.Add("/dev/ttyS0");
  link_.ScanSerialPorts("/dev/ttyS0");
  Choose(0);
  EXPECT_EQ(link_.SerialActive(), 0);
  EXPECT_TRUE(ports_.OpenPaths().empty());
  link_.WriteFrame();
  EXPECT_TRUE(ports_.TakeFrames().empty());
}

TEST_F(SerialLinkTest, ClosingTheWindowClosesThePortButKeepsTheFlag) {
  ports_.Add("/dev/ttyS0");
  link_.ScanSerialPorts("/dev/ttyS0");
  // Only the port closes; the active flag stays 1, yet WriteFrame writes nothing and makes no call
  // on the closed handle.
  link_.CloseOutputPort();
  EXPECT_EQ(link_.SerialActive(), 1);
  EXPECT_TRUE(ports_.OpenPaths().empty());
  link_.WriteFrame();
  EXPECT_TRUE(ports_.TakeFrames().empty());
  EXPECT_EQ(ports_.BadCalls(), 0);
}

TEST_F(SerialLinkTest, APortThatVanishedIsReopenedWhenItIsBackAtMostOnceASecond) {
  ports_.Add("/dev/ttyUSB0");
  link_.ScanSerialPorts("/dev/ttyUSB0");
  ports_.TakeLog();

  ports_.At("/dev/ttyUSB0").writes = false;  // unplugged
  link_.WriteFrame();
  // A failed write closes the port at once.
  EXPECT_EQ(ports_.TakeLog(), std::vector<std::string>{"close /dev/ttyUSB0"});
  ports_.Remove("/dev/ttyUSB0");

  // Cycles every 50 ms for 2.5 s: an opening attempt at 1 s and at 2 s only.
  for (int cycle = 1; cycle <= 50; ++cycle) {
    now_ += std::chrono::milliseconds(50);
    link_.WriteFrame();
  }
  // The attempts fall at cycles 20 and 40 (1 s and 2 s). Both fail because the port is removed,
  // and the flag stays 1, so the search continues.
  EXPECT_EQ(ports_.TakeLog(), (std::vector<std::string>{"open /dev/ttyUSB0", "open /dev/ttyUSB0"}));
  EXPECT_EQ(link_.SerialActive(), 1);

  ports_.Add("/dev/ttyUSB0");  // plugged back in
  for (int cycle = 1; cycle <= 20; ++cycle) {
    now_ += std::chrono::milliseconds(50);
    link_.WriteFrame();
  }
  // Counting from 2.5 s, the next attempt falls at 3 s (cycle 10 of this loop) and succeeds; the
  // cycles after it write frames.
  EXPECT_EQ(ports_.TakeLog(), std::vector<std::string>{"open /dev/ttyUSB0"});
  EXPECT_FALSE(ports_.TakeFrames().empty());
  EXPECT_EQ(ports_.OpenPaths(), std::vector<std::string>{"/dev/ttyUSB0"});
}

TEST_F(SerialLinkTest, AnAbsentSavedPortIsOpenedWhenItAppearsAndLosesItsMark) {
  ports_.Add("/dev/ttyS0");
  link_.ScanSerialPorts("/dev/ttyUSB7");
  ASSERT_EQ(controls_.Text(ctl::kComPortBox), AbsentPortItem("/dev/ttyUSB7", BuiltInAbsentMark()));
  // SerialPortOfItem strips the absent mark to give back the path.
  EXPECT_EQ(SerialPortOfItem(controls_.Text(ctl::kComPortBox)), "/dev/ttyUSB7");
  // Right after the scan no reopen is due yet, so no frame goes out.
  link_.WriteFrame();
  EXPECT_TRUE(ports_.TakeFrames().empty());

  ports_.Add("/dev/ttyUSB7");  // plugged in
  now_ += SerialLink::kReopenInterval;
  link_.WriteFrame();
  EXPECT_EQ(FramePaths(), std::vector<std::string>{"/dev/ttyUSB7"});
  // Once the port is open, its item text loses the absent mark.
  EXPECT_EQ(controls_.Text(ctl::kComPortBox), "/dev/ttyUSB7");
}

TEST_F(SerialLinkTest, ANewChoiceEndsTheSearchForAVanishedPort) {
  ports_.Add("/dev/ttyUSB0");
  link_.ScanSerialPorts("/dev/ttyUSB0");
  ports_.At("/dev/ttyUSB0").writes = false;
  link_.WriteFrame();
  // Choosing the empty item stops the search, so no open is attempted even five seconds later.
  Choose(0);
  ports_.TakeLog();
  now_ += std::chrono::seconds(5);
  link_.WriteFrame();
  EXPECT_TRUE(ports_.TakeLog().empty());
}

}  // namespace
}  // namespace lumiglow
