#pragma once

#include "server/ListenAddress.h"

namespace critter_server {

// HTTP libraries commonly bind with SO_REUSEPORT, which lets a second server share a port that
// one already serves: the kernel then splits the players between two databases. Binding a probe
// socket without that option first tells whether anyone holds the port.
class PortProbe {
 public:
  // Throws std::runtime_error("address already in use ...") when the port is taken. Port 0
  // always passes: the system picks a free one.
  static void EnsureFree(const ListenAddress& address);
};

}  // namespace critter_server
