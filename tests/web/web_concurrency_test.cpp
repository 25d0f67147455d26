// The web remote in one process with a running worker: the worker hands over
// a frame every cycle without waiting, the sender forwards it, and commands
// are carried out on the thread that services the remote. (The ThreadSanitizer
// build runs this suite.)
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/worker_thread.h"
#include "live_program.h"
#include "temp_folder.h"
#include "web/web_remote.h"
#include "web_client.h"

namespace lumiglow {
namespace {

using namespace webtest;
using namespace std::chrono_literals;

TEST(WebRemoteConcurrencyTest, FramesFlowWhileCommandsAreCarriedOutOnTheOwnersThread) {
  const testing::TempFolder data(testing::TempFolder::kEnter);  // the token is kept here
  Controls controls;
  Engine engine(controls);
  std::vector<int> events;  // the owner's thread only
  const std::thread::id owner = std::this_thread::get_id();
  bool events_on_owner = true;
  WebRemote remote(engine, "demo", [&](int number) {
    events_on_owner = events_on_owner && std::this_thread::get_id() == owner;
    events.push_back(number);
    if (number == ctl::kModeBox) engine.EnterLightMode();
  });
  std::string error;
  WebAddress address;
  address.port = FreePort();
  ASSERT_TRUE(remote.Start(address, error)) << error;

  WorkerThread worker;
  std::atomic<int> cycles{0};
  worker.Start(engine, [&] {
    remote.PublishFrame();
    ++cycles;
    return true;
  });

  std::atomic<int> frames{0};
  std::atomic<bool> client_done{false};
  std::thread client([&] {
    Connection c(address.port);
    const std::string host = "127.0.0.1:" + std::to_string(address.port);
    if (OpenSocket(c, "/ws?token=" + TokenOf(remote.Url()), host)) {
      c.Send(Frame(1, "set 19 1"));
      c.Send(Frame(1, "set 5 33"));
      c.Send(Frame(1, "set 90 1"));
      const auto end = std::chrono::steady_clock::now() + 1500ms;
      while (std::chrono::steady_clock::now() < end)
        frames += c.ReadFrame(300ms).find("\"t\":\"f\"") != std::string::npos;
    }
    client_done = true;
  });
  while (!client_done) {
    remote.Service();
    std::this_thread::sleep_for(10ms);
  }
  client.join();
  remote.Service();
  worker.Stop();
  remote.Stop();

  EXPECT_GT(cycles.load(), 10);
  EXPECT_GT(frames.load(), 10);
  EXPECT_TRUE(events_on_owner);
  EXPECT_EQ(events, (std::vector<int>{ctl::kModeBox, ctl::ThresholdBar(5), ctl::kCentreButton}));
  EXPECT_EQ(engine.State().LightMode, kModeManual);
  EXPECT_EQ(controls.State(ctl::ThresholdBar(5)), 33);
  // A push button has no state: its event runs on every press.
  std::printf("%d cycles, %d frames seen, %llu frames dropped at a busy hand-off\n", cycles.load(),
              frames.load(), static_cast<unsigned long long>(remote.Server().Frames().Dropped()));
}

}  // namespace
}  // namespace lumiglow
