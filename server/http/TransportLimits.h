#pragma once

#include <chrono>
#include <cstddef>

namespace critter_server {

// What one client may cost the event-driven transport.
struct TransportLimits {
  // From a request's first byte to its last, and for writing a reply: a client that trickles
  // its request slower than this is dropped.
  std::chrono::milliseconds requestTimeout{std::chrono::seconds(5)};
  // How long a kept-alive connection may wait for its next request.
  std::chrono::milliseconds idleTimeout{std::chrono::seconds(60)};
  std::size_t maxHeaderBytes = 8192;
  std::size_t maxBodyBytes = 16384;
  // Open connections served; beyond it a connection hears 503 and is closed.
  std::size_t maxConnections = 20000;
  std::size_t eventThreads = 4;
  std::size_t workerThreads = 32;
};

}  // namespace critter_server
