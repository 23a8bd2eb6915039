/*
 * Holds the in-process leaderboards and the Redis ones against each other on a single SQLite
 * store. A post or ban is written to the store first and then passed to both boards, after which
 * their pages, positions and windows must be equal. Further tests make Redis lose its data, refuse
 * writes or go down, and expect the boards to be complete again from the store. The last one does
 * this through the HTTP routes of a running server. The tests need a local redis-server and are
 * skipped without one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <memory>
#include <random>

#include "server/LocalServices.h"
#include "PlayerClient.h"
#include "server/SessionToken.h"
#include "server/SqliteDatabase.h"
#include "server/http/ServiceUnavailable.h"
#include "server/players/LeaderboardIndex.h"
#include "server/players/SqlitePlayerStore.h"
#include "server/players/StatisticCatalog.h"
#include "server/redis/RedisConnection.h"
#include "server/redis/RedisLeaderboards.h"

using namespace server_test;
using critter_server::LeaderboardEntry;

namespace critter_server {

// Has to live in the namespace of LeaderboardEntry: comparing vectors of entries inside gtest
// finds the operator only by argument-dependent lookup. The name is compared too, so a board with
// a stale name counts as different.
static bool operator==(const LeaderboardEntry& a, const LeaderboardEntry& b) {
  return a.position == b.position && a.playerId == b.playerId && a.displayName == b.displayName && a.value == b.value;
}

[[maybe_unused]] static std::ostream& operator<<(std::ostream& os, const LeaderboardEntry& e) {
  return os << "#" << e.position << " " << e.playerId << " '" << e.displayName << "' " << e.value;
}

}  // namespace critter_server

namespace {

constexpr std::int64_t kMay2024 = 1714564800;  // 2024-05-01 12:00:00 UTC
// These two are indexes into the catalog built from DefaultStatistics, so they depend on the order
// of that list.
constexpr std::size_t kHeightAll = 0;
constexpr std::size_t kHeightMonth = 1;

// One store with both kinds of boards on it: every post is written once and offered to both,
// so the two must answer every question alike.
class BothBoards {
 public:
  BothBoards()
      : database_(critter_server::SqliteDatabase::Open((dir_.path() / "players.db").string(), 2)),
        store_(database_),
        catalog_(critter_server::PlayerConfig::DefaultStatistics()),
        local_(store_, catalog_, Clock()) {
    // Built in the body, when the Redis port, store and catalog that NewInstance passes on are
    // ready.
    shared_ = NewInstance();
    local_.Warm();
    shared_->Warm();
  }

  // Another server on the same Redis and store.
  std::unique_ptr<critter_server::RedisLeaderboards> NewInstance() {
    // Returned without a Warm call, so the first question put to a new instance has to work on
    // boards it has not loaded itself.
    return std::make_unique<critter_server::RedisLeaderboards>("127.0.0.1", redis_.port(), store_, catalog_, Clock());
  }
  critter_server::Leaderboards& local() { return local_; }
  critter_server::RedisLeaderboards& shared() { return *shared_; }
  critter_server::SqlitePlayerStore& store() { return store_; }
  LocalRedis& redis() { return redis_; }
  void SetTime(std::int64_t now) { *now_ = now; }

  std::int64_t Player(int n) {
    // A player is created on first use and its store row remembered. -1 marks a number that was
    // skipped: calling Player(3) first gives rows_ four slots, with 0 to 2 at -1, and those
    // players are still created when asked for.
    if (static_cast<std::size_t>(n) < rows_.size() && rows_[static_cast<std::size_t>(n)] >= 0) {
      return rows_[static_cast<std::size_t>(n)];
    }
    critter_server::PlayerLogin login;
    login.customIdHash = critter_server::SessionToken::Hash("custom " + std::to_string(n));
    login.createAccount = true;
    login.newPlayerId = critter_server::SessionToken::Generate().substr(0, 16);
    login.ticketHash = critter_server::SessionToken::Hash("ticket " + std::to_string(n));
    login.now = *now_;
    const auto result = store_.LogIn(login);
    store_.SetDisplayName(result->player.id, "p" + std::to_string(n));
    local_.AddPlayer(result->player);
    shared_->AddPlayer(result->player);
    // The login result was taken before the store learned the name, so AddPlayer cannot have
    // passed it on and both boards are told separately.
    local_.SetDisplayName(result->player.id, "p" + std::to_string(n));
    shared_->SetDisplayName(result->player.id, "p" + std::to_string(n));
    if (rows_.size() <= static_cast<std::size_t>(n)) rows_.resize(static_cast<std::size_t>(n) + 1, -1);
    rows_[static_cast<std::size_t>(n)] = result->player.id;
    return result->player.id;
  }

  // What the store holds afterwards; offered to both boards.
  void Post(int player, int value, std::vector<std::size_t> statistics = {kHeightAll}) {
    std::vector<critter_server::StatisticPost> posts;
    for (std::size_t statistic : statistics) {
      // The period comes from the test's current time, so after SetTime a monthly post counts for
      // the new month.
      posts.push_back({catalog_[statistic].name, catalog_.PeriodOf(statistic, *now_), value});
    }
    const auto stored = store_.PostStatistics(Player(player), posts, *now_);
    local_.Offer(stored);
    shared_->Offer(stored);
  }

  void Ban(int player, bool banned) {
    if (banned) {
      store_.SetUserData(Player(player), critter_server::LeaderboardIndex::kBanKey, "true");
    } else {
      store_.DeleteUserData(Player(player), critter_server::LeaderboardIndex::kBanKey);
    }
    // The ban is written to the store alone; the boards notice it only through this call. Lifting
    // a ban that was never set must work too, as one test does so for each player.
    local_.SyncModeration();
    shared_->SyncModeration();
  }

  // Every question the service asks, of both; stops at the first difference.
  void ExpectAlike(std::size_t statistic, int players) {
    SCOPED_TRACE("statistic " + std::to_string(statistic));
    ASSERT_EQ(shared_->PlayersOn(statistic), local_.PlayersOn(statistic));
    for (const std::int64_t start : {0, 1, 7, 50, 1000}) {
      for (const std::size_t max : {1, 13, 100}) {
        ASSERT_EQ(shared_->Top(statistic, start, max), local_.Top(statistic, start, max)) << start << " " << max;
      }
    }
    // Player(n) creates those who have not appeared yet, so a count above the number of posters
    // also compares the answers for players who are not on the board.
    for (int n = 0; n < players; ++n) {
      const std::int64_t row = Player(n);
      ASSERT_EQ(shared_->PositionOf(statistic, row), local_.PositionOf(statistic, row)) << "p" << n;
      for (const std::size_t max : {1, 2, 12, 13}) {
        ASSERT_EQ(shared_->Around(statistic, row, max), local_.Around(statistic, row, max)) << "p" << n << " " << max;
      }
    }
  }

  // The board as (name, value) pairs, top down.
  static std::vector<std::pair<std::string, int>> Listing(critter_server::Leaderboards& boards, std::size_t statistic) {
    std::vector<std::pair<std::string, int>> rows;
    for (const LeaderboardEntry& entry : boards.Top(statistic, 0, 100)) {
      rows.emplace_back(entry.displayName, entry.value);
    }
    return rows;
  }

 private:
  critter_server::LeaderboardIndex::Clock Clock() {
    // The clock captures the shared pointer and not this, so it keeps the time alive by itself and
    // sees each later SetTime.
    auto now = now_;
    return [now] { return now->load(); };
  }

  // The order of these members matters. now_ comes before local_, because Clock() already reads it
  // in the initialiser list, and the store and catalog come before the boards that receive them.
  // Destruction runs the other way: the boards go first, then the store and database, then the
  // directory with the file, and Redis last.
  LocalRedis redis_;
  TempDir dir_;
  std::shared_ptr<std::atomic<std::int64_t>> now_ = std::make_shared<std::atomic<std::int64_t>>(kMay2024);
  std::shared_ptr<critter_server::SqliteDatabase> database_;
  critter_server::SqlitePlayerStore store_;
  critter_server::StatisticCatalog catalog_;
  critter_server::LeaderboardIndex local_;
  std::unique_ptr<critter_server::RedisLeaderboards> shared_;
  std::vector<std::int64_t> rows_;
};

using Listing = std::vector<std::pair<std::string, int>>;

struct OrderCase {
  const char* what;
  std::vector<std::pair<int, int>> posts;  // (player, value), in order
  Listing board;
};

// In the raise case p1 posts 5, p2 posts 7 and p1 then posts 7: p1 reached 7 last, so it ranks
// below p2 although it was on the board first. INT_MIN is there because its negation does not fit
// in an int, which would upset an order built on negated values.
const OrderCase kOrderCases[] = {
    {"higher values first", {{1, 5}, {2, 9}, {3, 7}}, {{"p2", 9}, {"p3", 7}, {"p1", 5}}},
    {"an equal value ranks by who reached it first", {{3, 5}, {1, 5}, {2, 5}}, {{"p3", 5}, {"p1", 5}, {"p2", 5}}},
    {"posting the held value again keeps the place", {{1, 5}, {2, 5}, {1, 5}}, {{"p1", 5}, {"p2", 5}}},
    {"a raise reaches its value after those already there", {{1, 5}, {2, 7}, {1, 7}}, {{"p2", 7}, {"p1", 7}}},
    {"a lower post changes nothing", {{1, 9}, {2, 3}, {1, 3}}, {{"p1", 9}, {"p2", 3}}},
    {"negative values and the ends of the range",
     {{1, -5}, {2, INT_MIN}, {3, INT_MAX}, {4, 0}},
     {{"p3", INT_MAX}, {"p4", 0}, {"p1", -5}, {"p2", INT_MIN}}},
};

}  // namespace

TEST(LeaderboardsTest, OrderAndTiesAreTheSameInProcessAndInRedis) {
  if (!LocalRedis::Installed()) GTEST_SKIP() << "redis-server is not installed (scripts/install-deps)";
  for (const OrderCase& c : kOrderCases) {
    SCOPED_TRACE(c.what);
    BothBoards boards;
    for (const auto& [player, value] : c.posts) boards.Post(player, value);
    // Both are checked against the written list as well, since ExpectAlike would also pass if the
    // two were wrong in the same way.
    EXPECT_EQ(BothBoards::Listing(boards.local(), kHeightAll), c.board);
    EXPECT_EQ(BothBoards::Listing(boards.shared(), kHeightAll), c.board);
    // Players 0 and 5 post in none of the cases, so the six include two who are not on the board.
    boards.ExpectAlike(kHeightAll, 6);
  }
}

// Many players, few values (so many ties), bans set and lifted, a new month: both kinds of
// board answer every page, position and window alike all the way.
TEST(LeaderboardsTest, RedisAnswersAsTheInProcessIndexThroughBansAndANewMonth) {
  if (!LocalRedis::Installed()) GTEST_SKIP() << "redis-server is not installed (scripts/install-deps)";
  BothBoards boards;
  constexpr int kPlayers = 60;
  std::mt19937 random(17);
  std::uniform_int_distribution<int> player(0, kPlayers - 1);
  std::uniform_int_distribution<int> value(-2, 12);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (int i = 0; i < 150; ++i) boards.Post(player(random), value(random), {kHeightAll, kHeightMonth});
    boards.Ban(player(random), true);
    boards.Ban(player(random), true);
    if (round == 2) boards.Ban(player(random), false);
    // Clears the random bans, including any kept from the round before, so that just the one set
    // next is in force during the comparison.
    for (int n = 0; n < kPlayers; ++n) boards.Ban(n, false);
    boards.Ban(player(random), true);
    boards.ExpectAlike(kHeightAll, kPlayers);
    boards.ExpectAlike(kHeightMonth, kPlayers);
    if (round == 1) {
      boards.SetTime(kMay2024 + 31 * 86400);  // June: the monthly board starts over
      // The time moved but nobody has posted in June yet, so the monthly board must be empty
      // although the store still has the posts made in May.
      ASSERT_EQ(boards.shared().PlayersOn(kHeightMonth), 0u);
      boards.ExpectAlike(kHeightMonth, kPlayers);
    }
  }
}

// Redis loses everything: the next request loads the boards, names and bans again from the
// store, for this instance and any other; a post made since is there too.
TEST(LeaderboardsTest, RedisBoardsComeBackFromTheStoreAfterFlushall) {
  if (!LocalRedis::Installed()) GTEST_SKIP() << "redis-server is not installed (scripts/install-deps)";
  BothBoards boards;
  for (int n = 0; n < 20; ++n) boards.Post(n, n % 4, {kHeightAll, kHeightMonth});
  // Values run from 0 to 3, so p3 would lead as the first to post a 3. With p3 banned the list
  // starts with p7, and a reload that forgot the ban would show.
  boards.Ban(3, true);
  const Listing before = BothBoards::Listing(boards.local(), kHeightAll);
  ASSERT_EQ(BothBoards::Listing(boards.shared(), kHeightAll), before);

  critter_server::RedisConnection admin("127.0.0.1", boards.redis().port());
  admin.Command({"FLUSHALL"});
  const auto other = boards.NewInstance();
  EXPECT_EQ(BothBoards::Listing(*other, kHeightAll), before);
  admin.Command({"FLUSHALL"});
  boards.Post(7, 40);  // loads first, then offers: the post is on the board either way
  // The post went through the shared instance and is read through the other one, so it must have
  // reached Redis and not just the memory of one server.
  EXPECT_EQ(BothBoards::Listing(*other, kHeightAll).front(), (std::pair<std::string, int>("p7", 40)));
  boards.shared().SyncModeration();
  boards.ExpectAlike(kHeightAll, 20);
  boards.ExpectAlike(kHeightMonth, 20);
}

// An update that fails after the store committed it is not lost: Redis refused the write but
// kept its data, and the next request loads the boards from the store again.
TEST(LeaderboardsTest, AnUpdateRedisRefusedComesBackFromTheStore) {
  if (!LocalRedis::Installed()) GTEST_SKIP() << "redis-server is not installed (scripts/install-deps)";
  BothBoards boards;
  boards.Post(1, 10);
  boards.Post(2, 20);
  // Created while Redis still accepts writes, since a new player is also announced to the Redis
  // boards. Below, Player(3) then just returns the remembered row, and Offer is what meets the
  // refusal.
  boards.Player(3);
  critter_server::RedisConnection admin("127.0.0.1", boards.redis().port());
  admin.Command({"CONFIG", "SET", "maxmemory", "1"});  // every write refused for want of memory
  // Does by hand what Post does, so that the store write succeeds and the failing Offer can be
  // checked on its own. The fields are name, period and value, with period 0 for this board.
  const auto stored = boards.store().PostStatistics(boards.Player(3), {{"TowerHeight_All", 0, 30}}, kMay2024);
  EXPECT_ANY_THROW(boards.shared().Offer(stored));
  boards.local().Offer(stored);
  // Zero means no limit in Redis. From here on p3 can reach the Redis board only by a reload, as
  // its one offer failed.
  admin.Command({"CONFIG", "SET", "maxmemory", "0"});
  EXPECT_EQ(BothBoards::Listing(boards.shared(), kHeightAll), (Listing{{"p3", 30}, {"p2", 20}, {"p1", 10}}));
  boards.ExpectAlike(kHeightAll, 4);
}

// Through the routes: while Redis is down the boards answer 503 and a post is refused with
// 503 after it was stored; Redis back, empty, the boards hold every post.
TEST(LeaderboardsTest, BoardRoutesAnswer503WhileRedisIsDownAndAreCompleteAfter) {
  if (!LocalRedis::Installed()) GTEST_SKIP() << "redis-server is not installed (scripts/install-deps)";
  LocalRedis redis;
  TempDir dir;
  // The factory keeps this number for good, so the test relies on Redis coming back on the same
  // port after Kill and Start.
  const int port = redis.port();
  const critter_server::PlayerService::BoardsFactory boards =
      [port](critter_server::PlayerStore& store, const critter_server::StatisticCatalog& catalog,
             const critter_server::PlayerService::Clock& clock) {
        return std::make_unique<critter_server::RedisLeaderboards>("127.0.0.1", port, store, catalog, clock);
      };
  LocalServer server(std::make_unique<critter_server::SqliteScoreStore>((dir.path() / "s.db").string()), nullptr,
                     TestConfig(), boards);
  PlayerClient client(server.port());
  const LoggedIn ann = LogInNew(client, "ann-custom");
  const LoggedIn ben = LogInNew(client, "ben-custom");
  ASSERT_EQ(SetName(client, ann, "Ann").status, 200);
  ASSERT_EQ(SetName(client, ben, "Ben").status, 200);
  ASSERT_EQ(PostStats(client, ann, {{"TowerHeight_All", 500}}).status, 200);
  const std::string listing = "/player/leaderboard?statistic=TowerHeight_All";

  redis.Kill();
  EXPECT_EQ(client.Get(listing, ann.auth).status, 503);
  EXPECT_EQ(client.Get("/leaderboards/TowerHeight_All").status, 503);
  EXPECT_EQ(client.Get("/player/leaderboard/around?statistic=TowerHeight_All", ann.auth).status, 503);
  EXPECT_EQ(PostStats(client, ben, {{"TowerHeight_All", 700}}).status, 503);
  const LoggedIn cat = LogInNew(client, "cat-custom");  // a login does not need the boards

  redis.Start();
  // The first request after the restart is a post, so it has to load the empty boards before it
  // can succeed.
  ASSERT_EQ(PostStats(client, cat, {{"TowerHeight_All", 600}}).status, 200);
  const Reply after = client.Get(listing, ann.auth);
  ASSERT_EQ(after.status, 200);
  // Ben's 700 leads although its request was answered with 503, which shows that it was stored.
  // The third player never set a name, so that row has an empty one and is identified by its id
  // below.
  EXPECT_EQ(NamesAndValues(after), (std::vector<std::pair<std::string, int>>{{"Ben", 700}, {"", 600}, {"Ann", 500}}));
  EXPECT_EQ(JsonOf(after)["entries"][1]["playerId"], cat.playerId);
}
