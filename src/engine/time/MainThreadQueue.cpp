/*
 * Collects tasks under a mutex and runs them in posting order on the draining thread.
 */
#include "engine/time/MainThreadQueue.h"

#include "engine/core/Runtime.h"

namespace engine {

MainThreadQueue& MainThreadQueue::Instance() { return Runtime::Current().mainThreadQueue(); }

void MainThreadQueue::Post(Task task) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(task));
}

size_t MainThreadQueue::Drain() {
  std::vector<Task> batch;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties the queue and lets tasks run unlocked; a task that calls Post would
    // otherwise deadlock on the mutex.
    batch.swap(pending_);
  }
  for (auto& task : batch) task();
  return batch.size();
}

size_t MainThreadQueue::PendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace engine
