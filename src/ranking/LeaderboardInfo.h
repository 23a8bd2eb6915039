#pragma once

#include <cstdint>
#include <string>

// One listed row of a leaderboard.
struct LeaderboardInfo {
  std::string displayname;
  int32_t value = 0;
  int32_t pos = 0;  // zero-based position on the board
  std::string playfabid;
};
