#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The record of one finished game, before encryption. ToJson writes it in the fixed key order
// the score server expects.
struct ScoreSenderObject {
  std::string token;
  std::string datetimenow;
  std::string zpid;
  std::string displayname;
  std::string serveruserid;
  int32_t heightscore = 0;
  int32_t countscore = 0;

  // Compact JSON: keys in field order, no spaces or line breaks. Bytes that are not valid
  // UTF-8 are replaced rather than failing the whole record.
  std::string ToJson() const;

  // "2024-05-01 09:30:00Z": the UTC time, seconds resolution.
  static std::string UniversalSortable(std::chrono::system_clock::time_point when);

  // Whole hundredths of a metre as the servers count them: the single-precision product with
  // 100, cut toward zero (0.53 m gives 52). Not-a-number reads as 0; values beyond the int
  // range are clamped so the conversion stays defined.
  static int32_t HeightHundredths(float metres);
};
