/*
 * Prepares the values of a finished game's record and writes the record as one line of JSON.
 */
#include "ranking/ScoreSenderObject.h"

#include <cmath>
#include <ctime>
#include <limits>

#include <nlohmann/json.hpp>

std::string ScoreSenderObject::ToJson() const {
  // Plain nlohmann::json would sort the keys by name; the ordered kind keeps the order of these
  // assignments.
  nlohmann::ordered_json doc;
  doc["token"] = token;
  doc["datetimenow"] = datetimenow;
  doc["zpid"] = zpid;
  doc["displayname"] = displayname;
  doc["serveruserid"] = serveruserid;
  doc["heightscore"] = heightscore;
  doc["countscore"] = countscore;
  return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string ScoreSenderObject::UniversalSortable(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buffer[32];
  const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%SZ", &utc);
  return std::string(buffer, length);
}

int32_t ScoreSenderObject::HeightHundredths(float metres) {
  // Kept in a float on purpose: the product is rounded to single precision before the cut.
  const float value = metres * 100.0f;
  if (std::isnan(value)) return 0;
  // 2^31 is exact in a float while 2^31 - 1 is not, so the limit is tested with >=; a cast from
  // outside the range would be undefined.
  if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}
