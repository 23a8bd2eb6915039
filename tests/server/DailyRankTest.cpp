#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <random>

#include "LocalServices.h"
#include "ServerTestKit.h"
#include "server/DailyRankBoard.h"

using namespace server_test;
using critter_server::DailyRankAnswer;
using critter_server::DailyRankBoard;

namespace {

struct Place {
  int heightRank, heightTotal, countRank, countTotal;
  bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Place& p) {
  return os << "height " << p.heightRank << "/" << p.heightTotal << ", count " << p.countRank << "/"
            << p.countTotal;
}

Place PlaceOf(const Reply& reply) {
  const auto j = nlohmann::json::parse(reply.body);
  return Place{j["heightuserrank"], j["totalcount_heightscore"], j["countuserrank"],
               j["totalcount_countscore"]};
}

class DailyRankRoutes : public ::testing::TestWithParam<StoreKind> {
 protected:
  void Submit(const std::string& zoid, int height, int count, const std::string& mode = "normal") {
    if (!tokens_.count(zoid)) tokens_[zoid] = MakeAccount(client, "name" + zoid, zoid);
    ASSERT_EQ(client.Submit(tokens_[zoid], mode, zoid, EncryptRecord(ScoreRecordJson(height, count))).status, 200);
  }
  Place Rank(const std::string& zoid, int height, int count, const std::string& mode = "normal") {
    return PlaceOf(client.DailyRank(height, count, mode, zoid));
  }

  StoreSite site{GetParam()};
  LocalServer* server = &site.server();
  GameClient client{server->port()};
  std::map<std::string, std::string> tokens_;
};

}  // namespace

// The game shows rank + 1 "of" total + 1: the player's place among today's players with the
// player counted once. Ties share the better place.
TEST_P(DailyRankRoutes, PlaceAmongTodaysPlayersCountingThePlayerOnce) {
  Submit("alice", 500, 5);
  Submit("bob", 300, 9);
  Submit("carol", 300, 2);
  Submit("alice", 200, 12);  // alice's bests are now 500 m·100 and 12 animals, from two games

  // A newcomer at game start (-1/-1) is behind all three: place 4 of 4.
  EXPECT_EQ(Rank("dave", -1, -1), (Place{3, 3, 3, 3}));
  // A tower of 300 ties bob and carol and shares their place, behind alice: place 2 of 4.
  EXPECT_EQ(Rank("dave", 300, 9), (Place{1, 3, 1, 3}));
  EXPECT_EQ(Rank("dave", 301, 13), (Place{1, 3, 0, 3}));
  EXPECT_EQ(Rank("dave", 600, 0), (Place{0, 3, 3, 3}));

  // A player already on the board is not counted twice, and their own best counts even when the
  // game in progress is lower.
  EXPECT_EQ(Rank("bob", -1, -1), (Place{1, 2, 1, 2}));
  EXPECT_EQ(Rank("carol", 100, 1), (Place{1, 2, 2, 2}));
  EXPECT_EQ(Rank("alice", 0, 0), (Place{0, 2, 0, 2}));
  EXPECT_EQ(Rank("carol", 550, 3), (Place{0, 2, 2, 2}));

  // The other ground mode has its own day.
  EXPECT_EQ(Rank("bob", 10, 1, "small"), (Place{0, 0, 0, 0}));
  Submit("carol", 50, 1, "small");
  EXPECT_EQ(Rank("bob", 10, 1, "small"), (Place{1, 1, 0, 1}));
}

TEST_P(DailyRankRoutes, TheDayIsTheServersUtcDate) {
  server->SetTime(kNoon + 12 * 3600 - 1);  // 23:59:59 UTC
  Submit("alice", 500, 5);
  EXPECT_EQ(Rank("bob", 0, 0), (Place{1, 1, 1, 1}));
  server->SetTime(kNoon + 12 * 3600);  // midnight: a new day with nobody on it
  EXPECT_EQ(Rank("bob", 0, 0), (Place{0, 0, 0, 0}));
  Submit("bob", 10, 1);
  EXPECT_EQ(Rank("alice", -1, -1), (Place{1, 1, 1, 1}));
}

TEST_P(DailyRankRoutes, RanksSurviveARestart) {
  Submit("alice", 500, 5);
  Submit("bob", 300, 9);
  server = &site.Restart();
  GameClient again(server->port());
  EXPECT_EQ(PlaceOf(again.DailyRank(400, 1, "normal", "carol")), (Place{1, 2, 2, 2}));
}

INSTANTIATE_TEST_SUITE_P(Stores, DailyRankRoutes,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres, StoreKind::PostgresWithRedis),
                         [](const auto& info) { return StoreKindName(info.param); });

// The counting structure against a plain scan of random data, ties included.
TEST(DailyRankBoardTest, AgreesWithACountOverAllPlayers) {
  std::mt19937 random(42);
  constexpr int kMaxHeight = 2000, kMaxCount = 50;
  DailyRankBoard board(kMaxHeight, kMaxCount);
  std::map<std::string, std::pair<int, int>> bests;
  for (int i = 0; i < 3000; ++i) {
    const std::string zoid = "p" + std::to_string(random() % 400);
    const int h = static_cast<int>(random() % 60) * 25;  // coarse values, so ties are common
    const int c = static_cast<int>(random() % (kMaxCount + 1));
    board.Offer(zoid, h, c);
    auto [it, fresh] = bests.try_emplace(zoid, h, c);
    if (!fresh) it->second = {std::max(it->second.first, h), std::max(it->second.second, c)};

    if (i % 50 != 0) continue;
    const std::string who = "p" + std::to_string(random() % 450);
    const int qh = static_cast<int>(random() % 1600) - 1;
    const int qc = static_cast<int>(random() % 52) - 1;
    const auto self = bests.find(who);
    const int eh = self == bests.end() ? qh : std::max(qh, self->second.first);
    const int ec = self == bests.end() ? qc : std::max(qc, self->second.second);
    DailyRankAnswer expected;
    for (const auto& [zoid2, best] : bests) {
      if (zoid2 == who) continue;
      ++expected.totalcount_heightscore;
      ++expected.totalcount_countscore;
      expected.heightuserrank += best.first > eh;
      expected.countuserrank += best.second > ec;
    }
    const DailyRankAnswer actual = board.Rank(who, qh, qc);
    ASSERT_EQ(actual.totalcount_heightscore, expected.totalcount_heightscore);
    ASSERT_EQ(actual.heightuserrank, expected.heightuserrank) << who << " " << qh;
    ASSERT_EQ(actual.countuserrank, expected.countuserrank) << who << " " << qc;
  }
  EXPECT_EQ(board.Players(), bests.size());
}
