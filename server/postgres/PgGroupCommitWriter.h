#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/postgres/PgConnection.h"

namespace critter_server {

// Writes for the PostgreSQL store. A few writer threads, each with its own connection, take
// whatever jobs are waiting and run them in one transaction with one commit, so many
// submissions share one flush of the write-ahead log. Callers are released only once their
// commit returned. When a job fails, the batch is undone and its jobs run again one
// transaction each, so only the failing one fails.
class PgGroupCommitWriter {
 public:
  using Job = std::function<void(PgConnection&)>;

  PgGroupCommitWriter(std::string url, std::size_t writers, std::size_t maxBatch);
  ~PgGroupCommitWriter();  // finishes queued jobs, then stops
  PgGroupCommitWriter(const PgGroupCommitWriter&) = delete;
  PgGroupCommitWriter& operator=(const PgGroupCommitWriter&) = delete;

  // Blocks until the job is committed; rethrows what the job or the commit threw.
  void Run(Job job);

 private:
  struct Pending {
    Job job;
    std::promise<void> done;
  };

  void Loop();
  void CommitBatch(std::unique_ptr<PgConnection>& db, std::vector<Pending*>& batch);
  static void RunAlone(PgConnection& db, Pending& pending);
  static void Begin(PgConnection& db);
  PgConnection& Connect(std::unique_ptr<PgConnection>& db);

  std::string url_;
  std::size_t maxBatch_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Pending*> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace critter_server
