/*
 * Keeps the connection count and a register of weak pointers, which hold no connection alive;
 * Closed undoes both Admit and Register.
 */
#include "server/http/ConnectionHub.h"

#include <vector>

namespace critter_server {

ConnectionHub::ConnectionHub(const RouteTable& routes, WorkerPool& workers, AccessLog* log,
                             TransportLimits limits)
    : routes_(routes), workers_(workers), log_(log), limits_(limits) {}

// fetch_add returns the old count: with a bound of 2 the calls see 0, 1 and 2, and the third is
// refused, yet it stays counted until Closed.
bool ConnectionHub::Admit() { return open_.fetch_add(1) < limits_.maxConnections; }

std::uint64_t ConnectionHub::Register(std::weak_ptr<ConnectionControl> connection) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = nextId_++;
  live_.emplace(id, std::move(connection));
  return id;
}

void ConnectionHub::Closed(std::uint64_t id) {
  {
    std::lock_guard lock(mutex_);
    live_.erase(id);
  }
  open_.fetch_sub(1);
}

void ConnectionHub::BeginShutdown() {
  // Set before the list is taken, so a connection registered later still sees Stopping().
  stopping_.store(true);
  std::vector<std::shared_ptr<ConnectionControl>> connections;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, weak] : live_) {
      if (auto connection = weak.lock()) connections.push_back(std::move(connection));
    }
  }
  // Runs without the mutex, since dropping a last pointer destroys the connection, whose
  // destructor calls Closed and locks it again.
  for (auto& connection : connections) connection->BeginShutdown();
}

void ConnectionHub::Log(std::string_view peer, std::string_view method, std::string_view path,
                        int status, std::size_t replyBytes) {
  if (log_) log_->Write(peer, method, path, status, replyBytes);
}

}  // namespace critter_server
