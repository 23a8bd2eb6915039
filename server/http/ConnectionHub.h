#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "server/AccessLog.h"
#include "server/http/RouteTable.h"
#include "server/http/TransportLimits.h"
#include "server/http/WorkerPool.h"

namespace critter_server {

// What a live connection can be told from outside its own event handlers.
class ConnectionControl {
 public:
  virtual ~ConnectionControl() = default;
  // Finish the request in flight, then close; an idle connection closes at once.
  virtual void BeginShutdown() = 0;
};

// The state every connection of one server shares: routes, workers, limits, the access log,
// and the register of open connections used for the connection bound and for shutdown.
class ConnectionHub {
 public:
  ConnectionHub(const RouteTable& routes, WorkerPool& workers, AccessLog* log, TransportLimits limits);

  const RouteTable& routes() const { return routes_; }
  WorkerPool& workers() { return workers_; }
  const TransportLimits& limits() const { return limits_; }
  bool Stopping() const { return stopping_.load(); }

  // Counts a newly accepted connection; false when it is over the bound and must be refused.
  bool Admit();
  std::uint64_t Register(std::weak_ptr<ConnectionControl> connection);
  void Closed(std::uint64_t id);
  std::size_t Open() const { return open_.load(); }

  void BeginShutdown();
  void Log(std::string_view peer, std::string_view method, std::string_view path, int status,
           std::size_t replyBytes);

 private:
  const RouteTable& routes_;
  WorkerPool& workers_;
  AccessLog* log_;
  TransportLimits limits_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> open_{0};
  std::mutex mutex_;
  std::uint64_t nextId_ = 1;
  std::unordered_map<std::uint64_t, std::weak_ptr<ConnectionControl>> live_;
};

}  // namespace critter_server
