#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/redis/RedisConnection.h"

namespace critter_server {

// Idle connections to one Redis server, lent to one request at a time. A connection goes back
// to the pool only when its use ended well: after a failure mid-use its state is unknown.
class RedisConnectionPool {
 public:
  RedisConnectionPool(std::string host, int port);

  class Lease {
   public:
    explicit Lease(RedisConnectionPool& pool);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    RedisConnection& operator*() { return *connection_; }
    RedisConnection* operator->() { return connection_.get(); }
    // The connection is fit to be used again.
    void Done() { healthy_ = true; }

   private:
    RedisConnectionPool& pool_;
    std::unique_ptr<RedisConnection> connection_;
    bool healthy_ = false;
  };

 private:
  std::unique_ptr<RedisConnection> Borrow();
  void Return(std::unique_ptr<RedisConnection> connection);

  std::string host_;
  int port_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<RedisConnection>> idle_;
};

}  // namespace critter_server
