/*
 * Lends out read-only connections and opens them on demand up to a limit. Borrow prefers an idle
 * one, opens another while opened_ is below the limit, and otherwise sleeps until Return or a
 * failed open signals.
 */
#include "server/SqliteReaderPool.h"

namespace critter_server {

SqliteReaderPool::SqliteReaderPool(std::string path, std::size_t maxConnections)
    : path_(std::move(path)), maxConnections_(maxConnections) {}

SqliteReaderPool::Lease SqliteReaderPool::Borrow() {
  std::unique_lock lock(mutex_);
  returned_.wait(lock, [this] { return !idle_.empty() || opened_ < maxConnections_; });
  if (!idle_.empty()) {
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(connection));
  }
  // The slot is claimed under the lock, then the file is opened without it, so other threads can
  // borrow and return meanwhile.
  ++opened_;
  lock.unlock();
  try {
    auto connection =
        std::make_unique<SqliteConnection>(path_, SqliteConnection::Access::ReadOnly);
    return Lease(*this, std::move(connection));
  } catch (...) {
    std::lock_guard relock(mutex_);
    // Gives the slot back; the waiter woken next may try to open a connection itself.
    --opened_;
    returned_.notify_one();
    throw;
  }
}

void SqliteReaderPool::Return(std::unique_ptr<SqliteConnection> connection) {
  {
    std::lock_guard lock(mutex_);
    if (connection) idle_.push_back(std::move(connection));
  }
  returned_.notify_one();
}

}  // namespace critter_server
