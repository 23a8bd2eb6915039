#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// One background thread that runs posted tasks in order. The destructor finishes the tasks
// already posted, then joins.
class WorkerThread {
 public:
  using Task = std::function<void()>;
  enum class Priority {
    Normal,
    // Yields to the game thread whenever both want a processor: for work the player does not
    // wait on frame by frame (encoding a clip). Threads it starts inherit the priority.
    Background,
  };
  // How much nicer than the process a background worker runs (Linux schedules threads alone).
  static constexpr int kBackgroundNiceness = 10;

  explicit WorkerThread(Priority priority = Priority::Normal);
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  void Post(Task task);
  // Blocks until every task posted before the call has run (tests and shutdown).
  void WaitIdle();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Task> tasks_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace platform
