/*
 * Runs the engine's cycle on a thread of its own: each pass checks the stop flag, runs WorkerCycle
 * and the optional after-cycle check (false ends the thread), then pauses on a condition variable
 * that RequestStop wakes through the shared stop_ flag.
 */
#include "engine/worker_thread.h"

#include <pthread.h>

namespace lumiglow {

void WorkerThread::Start(Engine& engine, AfterCycle after_cycle, std::chrono::milliseconds pause) {
  // Joins any earlier thread first, since assigning to a std::thread that is still joinable calls
  // std::terminate.
  Stop();
  {
    std::lock_guard lock(mutex_);
    stop_ = false;
  }
  thread_ = std::thread([this, &engine, after_cycle = std::move(after_cycle), pause] {
    // Named, so its CPU can be told from the capture thread's and the window's.
    pthread_setname_np(pthread_self(), "lumiglow-worker");
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stop_) return;
      }
      engine.WorkerCycle();
      if (after_cycle && !after_cycle()) return;
      std::unique_lock lock(mutex_);
      // True when stop_ was set during the pause, so a stop never waits out the rest of the pause.
      if (wake_.wait_for(lock, pause, [this] { return stop_; })) return;
    }
  });
}

void WorkerThread::RequestStop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
}

void WorkerThread::Wait() {
  if (thread_.joinable()) thread_.join();
}

void WorkerThread::Stop() {
  RequestStop();
  Wait();
}

}  // namespace lumiglow
