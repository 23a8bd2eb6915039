/*
 * Gathers write jobs into shared SQLite transactions run by one thread. Run queues a job and waits
 * on its future; Loop takes what has queued up and CommitBatch runs it, then answers every caller.
 * Jobs that arrive during a commit form the next batch.
 */
#include "server/GroupCommitWriter.h"

#include <exception>
#include <vector>

namespace critter_server {

GroupCommitWriter::GroupCommitWriter(std::unique_ptr<SqliteConnection> connection,
                                     std::size_t maxBatch)
    : connection_(std::move(connection)), maxBatch_(maxBatch), thread_([this] { Loop(); }) {}

GroupCommitWriter::~GroupCommitWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void GroupCommitWriter::Run(Job job) {
  // Lives on the caller's stack; the queue holds only a pointer, which stays valid because the
  // caller waits below.
  Pending pending{std::move(job), {}};
  std::future<void> done = pending.done.get_future();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(&pending);
  }
  wake_.notify_one();
  done.get();
}

void GroupCommitWriter::Loop() {
  for (;;) {
    std::deque<Pending*> batch;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Checked instead of stopping_, so queued jobs are still committed during shutdown.
      if (queue_.empty()) return;  // stopping with nothing left
      while (!queue_.empty() && batch.size() < maxBatch_) {
        batch.push_back(queue_.front());
        queue_.pop_front();
      }
    }
    CommitBatch(batch);
  }
}

void GroupCommitWriter::CommitBatch(std::deque<Pending*>& batch) {
  std::vector<std::exception_ptr> failures(batch.size());
  std::exception_ptr commitFailure;
  try {
    connection_->Exec("BEGIN IMMEDIATE");
    for (std::size_t i = 0; i < batch.size(); ++i) {
      connection_->Exec("SAVEPOINT job");
      try {
        batch[i]->job(*connection_);
        connection_->Exec("RELEASE job");
      } catch (...) {
        failures[i] = std::current_exception();
        connection_->Exec("ROLLBACK TO job");
        // ROLLBACK TO undoes the job but leaves the savepoint open, so it must be released too.
        connection_->Exec("RELEASE job");
      }
    }
    connection_->Exec("COMMIT");
  } catch (...) {
    commitFailure = std::current_exception();
    try {
      connection_->Exec("ROLLBACK");
    } catch (...) {
      // Nothing was open to roll back; the failure above is what callers hear about.
    }
  }
  for (std::size_t i = 0; i < batch.size(); ++i) {
    // A failed commit undoes the whole batch, so every caller gets that error, even those whose
    // job succeeded.
    if (commitFailure) {
      batch[i]->done.set_exception(commitFailure);
    } else if (failures[i]) {
      batch[i]->done.set_exception(failures[i]);
    } else {
      batch[i]->done.set_value();
    }
  }
}

}  // namespace critter_server
