#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "server/SqliteConnection.h"

namespace critter_server {

// Owns the only writing connection. Jobs from many threads are gathered into one transaction
// and one sync to disk; each caller is released only after that commit is durable. A job
// that throws is rolled back on its own (savepoint) without failing the others.
class GroupCommitWriter {
 public:
  using Job = std::function<void(SqliteConnection&)>;

  GroupCommitWriter(std::unique_ptr<SqliteConnection> connection, std::size_t maxBatch);
  ~GroupCommitWriter();  // finishes queued jobs, then stops
  GroupCommitWriter(const GroupCommitWriter&) = delete;
  GroupCommitWriter& operator=(const GroupCommitWriter&) = delete;

  // Blocks until the job is committed; rethrows what the job or the commit threw.
  void Run(Job job);

 private:
  struct Pending {
    Job job;
    std::promise<void> done;
  };

  void Loop();
  void CommitBatch(std::deque<Pending*>& batch);

  std::unique_ptr<SqliteConnection> connection_;
  std::size_t maxBatch_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Pending*> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace critter_server
