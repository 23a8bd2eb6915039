#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/ServerConfig.h"

namespace critter_server {

// The decrypted score record of one finished game.
struct ScoreRecord {
  std::string datetimenow;
  std::string displayname;
  int heightscore = 0;
  int countscore = 0;

  // Reads the record's JSON; every field the game writes must be there with its type.
  // On failure returns nothing and says why in *error.
  static std::optional<ScoreRecord> Parse(std::string_view json, std::string* error);

  // Refuses scores no real game can reach: negative values, values beyond the bounds, and a
  // tower taller than its animals could make it.
  bool IsPlausible(const ScoreBounds& bounds, std::string* error) const;
};

}  // namespace critter_server
