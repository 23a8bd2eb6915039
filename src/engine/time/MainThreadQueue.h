#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work finished on other threads (HTTP, service stand-ins) is handed back to the game thread here
// and run when the frame loop drains the queue, so game code never needs a lock.
class MainThreadQueue {
 public:
  using Task = std::function<void()>;

  // The current runtime's queue. A worker thread takes the queue when its job starts on the game
  // thread rather than calling this itself.
  static MainThreadQueue& Instance();

  // Thread-safe.
  void Post(Task task);

  // Runs every task posted before the call; tasks posted while draining wait for the next drain.
  // Returns the number of tasks run. Game thread only.
  size_t Drain();

  size_t PendingCount() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Task> pending_;
};

}  // namespace engine
