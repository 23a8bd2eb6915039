/*
 * Turns a daily-rank answer into a ScoreDailyRank as a whole or not at all: the first unusable
 * field discards the rest.
 */
#include "ranking/ScoreDailyRank.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace {

// An absent key counts as success and leaves out untouched, so the field keeps its default 0.
bool ReadInt(const nlohmann::json& doc, const char* key, int32_t& out) {
  const auto it = doc.find(key);
  if (it == doc.end()) return true;
  if (!it->is_number_integer()) return false;
  // Large values are tested unsigned: 18446744073709551615 read as int64_t would turn into -1 and
  // pass the range check further down.
  if (it->is_number_unsigned()) {
    const auto value = it->get<uint64_t>();
    if (value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    out = static_cast<int32_t>(value);
    return true;
  }
  const auto value = it->get<int64_t>();
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace

std::optional<ScoreDailyRank> ScoreDailyRank::Parse(std::string_view text) {
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return std::nullopt;
  ScoreDailyRank rank;
  if (!ReadInt(doc, "totalcount_heightscore", rank.totalcount_heightscore) ||
      !ReadInt(doc, "totalcount_countscore", rank.totalcount_countscore) ||
      !ReadInt(doc, "heightuserrank", rank.heightuserrank) ||
      !ReadInt(doc, "countuserrank", rank.countuserrank)) {
    return std::nullopt;
  }
  return rank;
}
