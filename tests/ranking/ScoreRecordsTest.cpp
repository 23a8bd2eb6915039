/*
 * Checks the plain data steps around a finished game's score: the record written as JSON, the
 * token and rank replies read from text, and the labels made from a rank. Nothing here needs a
 * server or a scene; fixed input goes in and the value that comes out is compared. The two parsers
 * answer with an empty optional for text they refuse, so their tables mix accepted replies with
 * ones that are nearly right.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "ranking/KbDailyRankText.h"
#include "ranking/ScoreDailyRank.h"
#include "ranking/ScoreSenderObject.h"
#include "ranking/TokenObject.h"

namespace {

TEST(ScoreSenderObjectTest, RecordJsonIsCompactInFieldOrder) {
  ScoreSenderObject record;
  record.datetimenow = "2024-05-01 09:30:00Z";
  // The name holds an accented letter, quotes, a backslash and a newline. The last three must come
  // out escaped, while the letter stays as plain UTF-8.
  record.displayname = "Ké \"Q\"\\\n";
  record.heightscore = -1;
  record.countscore = 3;
  EXPECT_EQ(record.ToJson(),
            R"({"token":"","datetimenow":"2024-05-01 09:30:00Z","zpid":"","displayname":"Ké \"Q\"\\\n",)"
            R"("serveruserid":"","heightscore":-1,"countscore":3})");
  // Broken UTF-8 in a stored name still gives a record rather than an exception.
  record.displayname = std::string("a\xff") + "b";
  // Only the part before the bad byte is compared, so what takes its place is left open. The
  // literal is split before the b because \xffb would be read as one longer hex escape.
  EXPECT_NE(record.ToJson().find("\"displayname\":\"a"), std::string::npos);
}

TEST(ScoreSenderObjectTest, TimeIsUtcInUniversalSortableForm) {
  // 1714521600 s is midnight UTC on 2024-05-01; the other 34200 s are nine and a half hours.
  const auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1714555800));
  EXPECT_EQ(ScoreSenderObject::UniversalSortable(when), "2024-05-01 09:30:00Z");
  // The fraction is dropped: rounding 999 ms would give 09:30:01Z.
  EXPECT_EQ(ScoreSenderObject::UniversalSortable(when + std::chrono::milliseconds(999)), "2024-05-01 09:30:00Z");
}

TEST(ScoreSenderObjectTest, HeightsBecomeWholeHundredthsCutTowardZero) {
  struct Case {
    float metres;
    int32_t hundredths;
  };
  // The float nearest 0.53 is about 0.52999997, so a hundred times it is just below 53 and is cut
  // to 52. -0.015 gives -1.5 and is cut to -1, where rounding down would give -2. NaN becomes 0,
  // and values beyond the integer range stop at its ends.
  const Case cases[] = {
      {3.45f, 345}, {0.53f, 52}, {0.5f, 50}, {0.0f, 0}, {12.34f, 1234}, {-0.015f, -1},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {1e12f, std::numeric_limits<int32_t>::max()},
      {-1e12f, std::numeric_limits<int32_t>::min()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScoreSenderObject::HeightHundredths(c.metres), c.hundredths) << c.metres;
  }
}

TEST(TokenObjectTest, OnlyAUsableTokenIsAccepted) {
  struct Case {
    const char* text;
    std::optional<std::string> token;
  };
  // Key order does not matter, and a number is refused rather than turned into text. The escaped
  // newline is valid JSON; its decoded value holds a control character, which a token must not
  // have.
  const Case cases[] = {
      {R"({"token":"abc","refreshtoken":"r"})", "abc"},
      {R"({"refreshtoken":"r","token":"x-Y_9"})", "x-Y_9"},
      {R"({"token":""})", std::nullopt},
      {R"({"refreshtoken":"r"})", std::nullopt},
      {R"({"token":7})", std::nullopt},
      {R"({"token":"a b"})", std::nullopt},
      {"{\"token\":\"a\\nb\"}", std::nullopt},
      {"no auth", std::nullopt},
      {R"(["abc"])", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto parsed = TokenObject::Parse(c.text);
    // This must stop the test on a mismatch, since the comparison below reads c.token whenever
    // parsing succeeded.
    ASSERT_EQ(parsed.has_value(), c.token.has_value()) << c.text;
    if (parsed) {
      EXPECT_EQ(parsed->token, *c.token) << c.text;
    }
  }
  // One byte over the limit in otherwise good JSON, so the length alone is the reason for the
  // refusal.
  EXPECT_FALSE(TokenObject::Parse(R"({"token":")" + std::string(TokenObject::kMaxTokenBytes + 1, 'a') + "\"}"));
}

TEST(ScoreDailyRankTest, ParsesIntegersAndRefusesAnythingElse) {
  struct Case {
    const char* text;
    std::optional<ScoreDailyRank> rank;
  };
  // Missing fields count as 0, but null is not the same as missing. The lowest 32-bit value passes
  // and 2147483648, one past the highest, does not; 1.0 is refused although it is whole.
  const Case cases[] = {
      {R"({"totalcount_heightscore":9,"totalcount_countscore":8,"heightuserrank":1,"countuserrank":2})",
       ScoreDailyRank{9, 8, 1, 2}},
      {R"({"countuserrank":2,"extra":"ignored"})", ScoreDailyRank{0, 0, 0, 2}},
      {"{}", ScoreDailyRank{}},
      {R"({"heightuserrank":-2147483648})", ScoreDailyRank{0, 0, -2147483648, 0}},
      {R"({"heightuserrank":2147483648})", std::nullopt},
      {R"({"heightuserrank":1.0})", std::nullopt},
      {R"({"heightuserrank":"1"})", std::nullopt},
      {R"({"heightuserrank":null})", std::nullopt},
      {"[]", std::nullopt},
      {"oops", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScoreDailyRank::Parse(c.text), c.rank) << c.text;
  }
}

TEST(KbDailyRankTextTest, LabelsInBothLanguages) {
  struct Case {
    ScoreDailyRank rank;
    bool stopped;
    AppLanguage language;
    const char* playHeight;
    const char* playCount;
    const char* resultHeight;
    const char* resultCount;
  };
  // Totals come first, then ranks, and both are shown with one added: total 9 with rank 0 reads 1
  // / 10, total 4 with rank 3 reads 4 / 5. French gets the English text, and a stopped ranking
  // blanks all four labels.
  const Case cases[] = {
      {{9, 4, 0, 3}, false, AppLanguage::Japanese, "1位 / 10人", "4位 / 5人", "今日の順位   1位 / 10人",
       "今日の順位   4位 / 5人"},
      {{9, 4, 0, 3}, false, AppLanguage::English, "1 / 10", "4 / 5", "Daily Rank   1 / 10", "Daily Rank   4 / 5"},
      {{9, 4, 0, 3}, false, AppLanguage::French, "1 / 10", "4 / 5", "Daily Rank   1 / 10", "Daily Rank   4 / 5"},
      // No rank arrived during the game: the in-play form still counts, the result stays empty.
      {{0, 0, 0, 0}, false, AppLanguage::English, "1 / 1", "1 / 1", "", ""},
      {{9, 4, 0, 3}, true, AppLanguage::Japanese, "", "", "", ""},
      // A server's extreme answer cannot overflow the added one.
      {{2147483647, 1, 2147483647, 0}, false, AppLanguage::English, "2147483648 / 2147483648", "1 / 2",
       "Daily Rank   2147483648 / 2147483648", "Daily Rank   1 / 2"},
  };
  for (const Case& c : cases) {
    const auto play = KbDailyRankText::InPlay(c.rank, c.stopped, c.language);
    const auto result = KbDailyRankText::Result(c.rank, c.stopped, c.language);
    EXPECT_EQ(play.height, c.playHeight);
    EXPECT_EQ(play.count, c.playCount);
    EXPECT_EQ(result.height, c.resultHeight);
    EXPECT_EQ(result.count, c.resultCount);
  }
}

}  // namespace
