/*
 * Lends connections through leases that return them on destruction, reusing an idle one before
 * opening another and waiting once the bound is reached.
 */
#include "server/postgres/PgConnectionPool.h"

namespace critter_server {

PgConnectionPool::PgConnectionPool(std::string url, std::size_t maxConnections)
    : url_(std::move(url)), maxConnections_(maxConnections) {}

PgConnectionPool::Lease PgConnectionPool::Borrow() {
  std::unique_lock lock(mutex_);
  returned_.wait(lock, [this] { return !idle_.empty() || opened_ < maxConnections_; });
  if (!idle_.empty()) {
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(connection));
  }
  ++opened_;
  // Connecting can be slow, so it happens unlocked; opened_ already counts this connection, which
  // keeps other threads within the bound.
  lock.unlock();
  try {
    return Lease(*this, std::make_unique<PgConnection>(url_));
  } catch (...) {
    lock.lock();
    // Without this, each failed connect would shrink the pool for good.
    --opened_;
    returned_.notify_one();
    throw;
  }
}

void PgConnectionPool::Return(std::unique_ptr<PgConnection> connection) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
  }
  returned_.notify_one();
}

}  // namespace critter_server
