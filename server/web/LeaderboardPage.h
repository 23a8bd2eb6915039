#pragma once

#include <string_view>

namespace critter_server {

// The public leaderboard page served at "/": one self-contained HTML file (server/web/
// leaderboard.html) compiled into the binary, so the server needs no folder of web files.
class LeaderboardPage {
 public:
  static std::string_view Html();
};

}  // namespace critter_server
