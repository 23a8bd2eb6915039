/*
 * Turns the decrypted text of a score record into a ScoreRecord and judges whether its scores are
 * believable. Parse goes from structure to content: a strict object, known keys only, required
 * types, then the time and display name. IsPlausible is a separate step for a parsed record,
 * because it needs the configured bounds. Both stop at the first problem and put its reason in
 * error, which may be null.
 */
#include "server/ScoreRecord.h"

#include <nlohmann/json.hpp>

#include <cctype>

#include "server/FieldRules.h"
#include "server/StrictJson.h"

namespace critter_server {
namespace {

// "2024-05-01 09:30:00Z"
bool IsUniversalSortableTime(std::string_view t) {
  // The length is tested first because the indexing after it would read past the end of a shorter
  // text.
  if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' ||
      t[16] != ':' || t[19] != 'Z') {
    return false;
  }
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
  }
  const auto two = [&](std::size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
  // Seconds may reach 60 to admit a leap second, while hour 24 is refused. For the month "05"
  // two(5) computes 0 * 10 + 5.
  return two(5) >= 1 && two(5) <= 12 && two(8) >= 1 && two(8) <= 31 && two(11) <= 23 &&
         two(14) <= 59 && two(17) <= 60;
}

// Returns false so that IsPlausible can set the reason and leave in one statement; Parse ignores
// the result and returns nullopt itself.
bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

bool IsInt32(const nlohmann::json& value) {
  if (!value.is_number_integer()) return false;
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= 0x7fffffffULL;
  const auto v = value.get<std::int64_t>();
  return v >= INT32_MIN && v <= INT32_MAX;
}

}  // namespace

std::optional<ScoreRecord> ScoreRecord::Parse(std::string_view json, std::string* error) {
  const std::optional<nlohmann::json> parsed = StrictJson::ParseObject(json);
  if (!parsed) {
    Fail(error, "record is not a JSON object with each key once");
    return std::nullopt;
  }
  const nlohmann::json& doc = *parsed;
  if (!StrictJson::HasOnlyKeys(doc, {"token", "datetimenow", "zpid", "displayname", "serveruserid", "heightscore",
                                     "countscore"})) {
    Fail(error, "record has a field the game does not send");
    return std::nullopt;
  }
  // token, zpid and serveruserid must be present as strings, though only the time and display name
  // are copied into the record.
  for (const char* key : {"token", "datetimenow", "zpid", "displayname", "serveruserid"}) {
    const auto it = doc.find(key);
    if (it == doc.end() || !it->is_string()) {
      Fail(error, "record lacks a string field");
      return std::nullopt;
    }
  }
  for (const char* key : {"heightscore", "countscore"}) {
    const auto it = doc.find(key);
    if (it == doc.end() || !IsInt32(*it)) {
      Fail(error, "record lacks an integer score");
      return std::nullopt;
    }
  }
  ScoreRecord record;
  // Indexing a const JSON object with a missing key is undefined, so these reads depend on the
  // loops above having found each key with its type.
  record.datetimenow = doc["datetimenow"].get<std::string>();
  record.displayname = doc["displayname"].get<std::string>();
  record.heightscore = doc["heightscore"].get<int>();
  record.countscore = doc["countscore"].get<int>();
  if (!IsUniversalSortableTime(record.datetimenow)) {
    Fail(error, "record time is not in the form 2024-05-01 09:30:00Z");
    return std::nullopt;
  }
  if (!FieldRules::IsDisplayName(record.displayname)) {
    Fail(error, "record display name is too long or holds control characters");
    return std::nullopt;
  }
  return record;
}

bool ScoreRecord::IsPlausible(const ScoreBounds& bounds, std::string* error) const {
  if (heightscore < 0 || countscore < 0) return Fail(error, "negative score");
  if (heightscore > bounds.maxHeightScore) return Fail(error, "height beyond the bound");
  if (countscore > bounds.maxCountScore) return Fail(error, "count beyond the bound");
  // Computed in 64 bits because the product of two ints can overflow. The bound allows one animal
  // more than counted: with 10 per animal and a count of 3, a height of 40 passes and 41 does not.
  const std::int64_t tallest =
      static_cast<std::int64_t>(bounds.maxHeightPerAnimal) * (static_cast<std::int64_t>(countscore) + 1);
  if (heightscore > tallest) return Fail(error, "tower taller than its animals allow");
  return true;
}

}  // namespace critter_server
