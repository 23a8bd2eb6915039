#include "server/postgres/PgGroupCommitWriter.h"

#include <exception>

#include "server/http/ServiceUnavailable.h"
#include "server/postgres/PgError.h"

namespace critter_server {

PgGroupCommitWriter::PgGroupCommitWriter(std::string url, std::size_t writers, std::size_t maxBatch)
    : url_(std::move(url)), maxBatch_(maxBatch) {
  for (std::size_t i = 0; i < writers; ++i) threads_.emplace_back([this] { Loop(); });
}

PgGroupCommitWriter::~PgGroupCommitWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void PgGroupCommitWriter::Run(Job job) {
  Pending pending{std::move(job), {}};
  std::future<void> done = pending.done.get_future();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(&pending);
  }
  wake_.notify_one();
  done.get();
}

PgConnection& PgGroupCommitWriter::Connect(std::unique_ptr<PgConnection>& db) {
  if (!db) db = std::make_unique<PgConnection>(url_);  // throws ServiceUnavailable when down
  return *db;
}

void PgGroupCommitWriter::Loop() {
  std::unique_ptr<PgConnection> db;
  for (;;) {
    std::vector<Pending*> batch;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping with nothing left
      while (!queue_.empty() && batch.size() < maxBatch_) {
        batch.push_back(queue_.front());
        queue_.pop_front();
      }
    }
    CommitBatch(db, batch);
  }
}

// Nothing of a transaction has reached the server until BEGIN has, so a connection that the
// server dropped since its last use (a restart) may reconnect and try once more.
void PgGroupCommitWriter::Begin(PgConnection& db) {
  try {
    db.Exec("BEGIN");
  } catch (const ServiceUnavailable&) {
    db.Exec("BEGIN");
  }
}

void PgGroupCommitWriter::RunAlone(PgConnection& db, Pending& pending) {
  try {
    Begin(db);
    pending.job(db);
    db.Exec("COMMIT");
    pending.done.set_value();
  } catch (...) {
    if (!db.Broken()) {
      try {
        db.Exec("ROLLBACK");
      } catch (...) {
        // The job's own failure is what its caller hears about.
      }
    }
    pending.done.set_exception(std::current_exception());
  }
}

void PgGroupCommitWriter::CommitBatch(std::unique_ptr<PgConnection>& db, std::vector<Pending*>& batch) {
  try {
    PgConnection& connection = Connect(db);
    if (batch.size() == 1) return RunAlone(connection, *batch.front());
    bool jobFailed = false;
    Begin(connection);
    for (Pending* pending : batch) {
      try {
        pending->job(connection);
      } catch (const PgError&) {
        jobFailed = true;
        break;
      }
    }
    if (!jobFailed) {
      connection.Exec("COMMIT");
      for (Pending* pending : batch) pending->done.set_value();
      return;
    }
    connection.Exec("ROLLBACK");
    for (Pending* pending : batch) RunAlone(connection, *pending);
  } catch (...) {
    // The connection went away (or a job failed in a way that is not the statement's):
    // nobody in the batch was acknowledged. The next batch reconnects.
    const std::exception_ptr failure = std::current_exception();
    if (db && db->Broken()) db.reset();
    for (Pending* pending : batch) {
      try {
        pending->done.set_exception(failure);
      } catch (const std::future_error&) {
        // Already answered by RunAlone before the connection failed.
      }
    }
  }
}

}  // namespace critter_server
