#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/postgres/PgConnection.h"

namespace critter_server {

// Connections for reads, opened on demand up to a bound and shared by the worker threads.
class PgConnectionPool {
 public:
  PgConnectionPool(std::string url, std::size_t maxConnections);

  class Lease {
   public:
    Lease(PgConnectionPool& pool, std::unique_ptr<PgConnection> connection)
        : pool_(pool), connection_(std::move(connection)) {}
    ~Lease() { pool_.Return(std::move(connection_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PgConnection& operator*() { return *connection_; }
    PgConnection* operator->() { return connection_.get(); }

   private:
    PgConnectionPool& pool_;
    std::unique_ptr<PgConnection> connection_;
  };

  // Throws ServiceUnavailable when a new connection is needed and the server is down.
  Lease Borrow();

 private:
  void Return(std::unique_ptr<PgConnection> connection);

  std::string url_;
  std::size_t maxConnections_;
  std::size_t opened_ = 0;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<PgConnection>> idle_;
};

}  // namespace critter_server
