#include <gtest/gtest.h>

#include <map>
#include <random>

#include "LocalServices.h"
#include "ServerTestKit.h"
#include "server/DailyRankBoard.h"
#include "server/SessionToken.h"
#include "server/http/ServiceUnavailable.h"
#include "server/redis/RedisConnection.h"
#include "server/redis/RedisDailyRanks.h"

using namespace server_test;
using critter_server::DailyRankAnswer;
using critter_server::ScoreMode;

// Found by argument lookup from inside gtest, so they live beside the type.
namespace critter_server {

static bool operator==(const DailyRankAnswer& a, const DailyRankAnswer& b) {
  return a.totalcount_heightscore == b.totalcount_heightscore && a.totalcount_countscore == b.totalcount_countscore &&
         a.heightuserrank == b.heightuserrank && a.countuserrank == b.countuserrank;
}

[[maybe_unused]] static std::ostream& operator<<(std::ostream& os, const DailyRankAnswer& a) {
  return os << a.heightuserrank << "/" << a.totalcount_heightscore << " " << a.countuserrank << "/"
            << a.totalcount_countscore;
}

}  // namespace critter_server

namespace {

constexpr std::int64_t kDay = 19844;

// Writes the bests into the store as the submission route would, one account for all.
void Seed(critter_server::ScoreStore& store, const std::vector<std::tuple<std::string, int, int>>& bests) {
  store.CreateAccount({"seeder", "seeder", "x", "unused"}, critter_server::SessionToken::Hash("t"), 0);
  const auto account = store.FindAccountByName("seeder");
  std::vector<critter_server::ScoreEntry> entries;
  for (const auto& [zoid, height, count] : bests) {
    critter_server::ScoreEntry e;
    e.accountId = account->id;
    e.zoid = zoid;
    e.day = kDay;
    e.height = height;
    e.count = count;
    entries.push_back(e);
  }
  store.RecordScores(entries);
}

}  // namespace

// The shared ranks answer exactly what the in-process board answers, ties, newcomers,
// "nothing yet" values and out-of-range values included.
TEST(RedisRanksTest, AgreeWithTheInProcessBoard) {
  LocalRedis redis;
  TempDir dir;
  critter_server::SqliteScoreStore store((dir.path() / "s.db").string());
  const critter_server::ScoreBounds bounds{2000, 50, 500};
  critter_server::RedisDailyRanks ranks("127.0.0.1", redis.port(), store, bounds);
  critter_server::DailyRankBoard board(bounds.maxHeightScore, bounds.maxCountScore);
  ranks.Warm(kDay, ScoreMode::Normal);

  std::mt19937 random(3);
  for (int i = 0; i < 1500; ++i) {
    const std::string zoid = "p" + std::to_string(random() % 200);
    const int h = static_cast<int>(random() % 90) * 25 - 10;  // ties, below 0 and above the bound
    const int c = static_cast<int>(random() % 60) - 3;
    ranks.Offer(kDay, ScoreMode::Normal, zoid, h, c);
    board.Offer(zoid, h, c);
    if (i % 15 != 0) continue;
    const std::string who = "p" + std::to_string(random() % 230);
    const int qh = static_cast<int>(random() % 2200) - 1;
    const int qc = static_cast<int>(random() % 55) - 1;
    ASSERT_EQ(ranks.Rank(kDay, ScoreMode::Normal, who, qh, qc), board.Rank(who, qh, qc)) << who << " " << qh << " " << qc;
  }
  // The other mode is a board of its own.
  EXPECT_EQ(ranks.Rank(kDay, ScoreMode::Small, "p1", 10, 1), DailyRankAnswer{});
}

// Redis loses everything: the next call rebuilds the day from the store. Redis down: 503.
TEST(RedisRanksTest, RebuildsFromTheStoreAndReportsAnOutage) {
  auto redis = std::make_unique<LocalRedis>();
  TempDir dir;
  critter_server::SqliteScoreStore store((dir.path() / "s.db").string());
  Seed(store, {{"ann", 500, 5}, {"ben", 300, 9}, {"cat", 300, 2}});
  critter_server::RedisDailyRanks ranks("127.0.0.1", redis->port(), store, critter_server::ScoreBounds{});
  const DailyRankAnswer expected{3, 3, 1, 1};  // a newcomer at 300 / 5
  EXPECT_EQ(ranks.Rank(kDay, ScoreMode::Normal, "dan", 300, 5), expected);

  critter_server::RedisConnection admin("127.0.0.1", redis->port());
  admin.Command({"FLUSHALL"});
  EXPECT_EQ(ranks.Rank(kDay, ScoreMode::Normal, "dan", 300, 5), expected);
  admin.Command({"FLUSHALL"});
  ranks.Offer(kDay, ScoreMode::Normal, "ann", 600, 1);  // not in the store: a rebuild would not know it
  EXPECT_EQ(ranks.Rank(kDay, ScoreMode::Normal, "dan", 550, 5), (DailyRankAnswer{3, 3, 0, 1}));

  const int port = redis->port();
  redis->Kill();
  EXPECT_THROW(ranks.Rank(kDay, ScoreMode::Normal, "dan", 1, 1), critter_server::ServiceUnavailable);
  EXPECT_THROW(ranks.Offer(kDay, ScoreMode::Normal, "dan", 1, 1), critter_server::ServiceUnavailable);
  redis->Start();
  ASSERT_EQ(redis->port(), port);
  EXPECT_EQ(ranks.Rank(kDay, ScoreMode::Normal, "dan", 300, 5), expected);
}
