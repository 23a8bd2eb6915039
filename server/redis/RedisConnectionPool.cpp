/*
 * Hands out connections for exclusive use and guards the idle list with one mutex. A Lease borrows
 * in its constructor and gives back in its destructor if Done was called; otherwise the connection
 * is destroyed.
 */
#include "server/redis/RedisConnectionPool.h"

namespace critter_server {

RedisConnectionPool::RedisConnectionPool(std::string host, int port) : host_(std::move(host)), port_(port) {}

RedisConnectionPool::Lease::Lease(RedisConnectionPool& pool) : pool_(pool), connection_(pool.Borrow()) {}

RedisConnectionPool::Lease::~Lease() {
  if (healthy_) pool_.Return(std::move(connection_));
}

std::unique_ptr<RedisConnection> RedisConnectionPool::Borrow() {
  std::lock_guard lock(mutex_);
  // Borrowing does not wait for a connection: with none idle a new one is made, which connects at
  // its first command.
  if (idle_.empty()) return std::make_unique<RedisConnection>(host_, port_);
  auto connection = std::move(idle_.back());
  idle_.pop_back();
  return connection;
}

void RedisConnectionPool::Return(std::unique_ptr<RedisConnection> connection) {
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(connection));
}

}  // namespace critter_server
