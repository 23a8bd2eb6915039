#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The score server's answer to a daily-rank query: places and player counts of today's
// scores for one ground mode. The game shows each value plus one.
struct ScoreDailyRank {
  int32_t totalcount_heightscore = 0;
  int32_t totalcount_countscore = 0;
  int32_t heightuserrank = 0;
  int32_t countuserrank = 0;

  // A JSON object; absent keys read as 0. A value that is present but not a 32-bit integer,
  // or text that is not a JSON object, gives nullopt and the caller keeps what it had.
  static std::optional<ScoreDailyRank> Parse(std::string_view text);

  bool operator==(const ScoreDailyRank&) const = default;
};
