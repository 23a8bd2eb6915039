/*
 * Hands out database connections as scoped leases. A Lease owns its connection while it lives, and
 * its destructor gives it back through Return, so a borrower has nothing to release by hand. The
 * mutex guards the idle list and the count of opened connections, and the condition variable wakes
 * threads waiting for either to change.
 */
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/SqliteConnection.h"

namespace critter_server {

// Read-only connections shared by the request threads. WAL lets them read while the writer
// commits; each sees only committed data.
class SqliteReaderPool {
 public:
  // maxConnections must be at least 1: with 0 the wait in Borrow never ends.
  SqliteReaderPool(std::string path, std::size_t maxConnections);

  class Lease {
   public:
    Lease(SqliteReaderPool& pool, std::unique_ptr<SqliteConnection> connection)
        : pool_(pool), connection_(std::move(connection)) {}
    ~Lease() { pool_.Return(std::move(connection_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    SqliteConnection& operator*() { return *connection_; }
    SqliteConnection* operator->() { return connection_.get(); }

   private:
    // The pool must outlive its leases.
    SqliteReaderPool& pool_;
    std::unique_ptr<SqliteConnection> connection_;
  };

  Lease Borrow();

 private:
  void Return(std::unique_ptr<SqliteConnection> connection);

  std::string path_;
  std::size_t maxConnections_;
  // Counts idle and lent connections together, and those being opened.
  std::size_t opened_ = 0;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<SqliteConnection>> idle_;
};

}  // namespace critter_server
