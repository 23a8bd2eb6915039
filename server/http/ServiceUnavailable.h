#pragma once

#include <stdexcept>

namespace critter_server {

// Thrown by a store or rank backend that cannot be reached right now. The route answers 503
// and nothing was acknowledged, so the client may simply try again.
class ServiceUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace critter_server
