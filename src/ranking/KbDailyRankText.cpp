/*
 * Builds the daily rank lines for play and for the result screen from one server record. Both go
 * through Place for the numbers and differ in their caption and in when they stay empty.
 */
#include "ranking/KbDailyRankText.h"

#include <cstdint>

namespace {

// Widened so that a server answering INT32_MAX cannot overflow the "+ 1".
std::string Shown(int value) { return std::to_string(static_cast<int64_t>(value) + 1); }

const char* const kResultCaptionJapanese = "今日の順位   ";
const char* const kResultCaptionOther = "Daily Rank   ";

}  // namespace

// Rank and total are both raised by one, so a user rank of 11 with a total of 39 reads "12 / 40".
std::string KbDailyRankText::Place(int userRank, int totalCount, AppLanguage language) {
  if (language == AppLanguage::Japanese) return Shown(userRank) + "位 / " + Shown(totalCount) + "人";
  return Shown(userRank) + " / " + Shown(totalCount);
}

KbDailyRankText::Pair KbDailyRankText::InPlay(const ScoreDailyRank& rank, bool dailyRankStopped,
                                              AppLanguage language) {
  // A zero total is not held back here: an all-zero record shows as "1 / 1".
  if (dailyRankStopped) return {};
  return {Place(rank.heightuserrank, rank.totalcount_heightscore, language),
          Place(rank.countuserrank, rank.totalcount_countscore, language)};
}

KbDailyRankText::Pair KbDailyRankText::Result(const ScoreDailyRank& rank, bool dailyRankStopped,
                                              AppLanguage language) {
  // The height total alone decides for both lines, so a zero there also empties the count line.
  if (dailyRankStopped || rank.totalcount_heightscore == 0) return {};
  const std::string caption = language == AppLanguage::Japanese ? kResultCaptionJapanese : kResultCaptionOther;
  return {caption + Place(rank.heightuserrank, rank.totalcount_heightscore, language),
          caption + Place(rank.countuserrank, rank.totalcount_countscore, language)};
}
