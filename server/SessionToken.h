#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/ScoreStore.h"

namespace critter_server {

// Login tokens: 256 random bits written as 64 lowercase hex digits. Only their SHA-256 is
// stored, so a copy of the database lets nobody act as a player.
class SessionToken {
 public:
  static std::string Generate();
  static TokenHash Hash(std::string_view token);
  // The token from an "Authorization: <scheme><token>" header value ("Token " for the score
  // server, "Ticket " for the player service), if it has the right form.
  static std::optional<std::string> FromAuthorization(std::string_view headerValue,
                                                      std::string_view scheme = "Token ");
};

}  // namespace critter_server
