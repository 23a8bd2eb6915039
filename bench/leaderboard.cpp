// The player service's boards: a position and the rows around a player with 1 000 and
// 1 000 000 players on a board (names included, as the route answers them), and durable
// statistics posts per second through the service with many players posting at once. The same
// boards in Redis when CRITTER_BENCH_REDIS names one (HOST:PORT), and the posts on PostgreSQL
// when CRITTER_BENCH_POSTGRES names a database (bench/cluster_bench.sh sets both).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/CompanionStores.h"
#include "server/ListenAddress.h"
#include "server/ServerConfig.h"
#include "server/SqliteDatabase.h"
#include "server/SqliteScoreStore.h"
#include "server/players/LeaderboardBoard.h"
#include "server/players/PlayerService.h"
#include "server/players/SqlitePlayerStore.h"
#include "server/postgres/PostgresScoreStore.h"
#include "server/redis/RedisLeaderboards.h"

namespace {

using namespace critter_server;

constexpr std::int64_t kNow = 1714564800;  // 2024-05-01 12:00:00 UTC
constexpr std::size_t kHeightAll = 0;      // TowerHeight_All in the default statistics

ServerConfig BenchConfig() {
  ServerConfig config;
  config.scorePayloadKeyText = "bench key text";
  return config;
}

std::filesystem::path FreshFolder(const std::string& name) {
  const auto folder = std::filesystem::temp_directory_path() / ("critter-bench-" + name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// A database with `players` players on TowerHeight_All (heights 0..100 000 cm, so many ties)
// and the service built on it, which loads the boards as the server does at start.
struct Board {
  std::shared_ptr<SqliteDatabase> database;
  std::unique_ptr<SqliteScoreStore> scores;
  std::unique_ptr<SqlitePlayerStore> players;
  std::unique_ptr<PlayerService> service;
  std::vector<std::int64_t> rows;  // the players' row numbers
  std::unique_ptr<StatisticCatalog> catalog;
  std::unique_ptr<RedisLeaderboards> redis;
};

Board& BoardWith(int players) {
  static std::map<int, std::unique_ptr<Board>> built;
  auto& slot = built[players];
  if (slot) return *slot;
  slot = std::make_unique<Board>();
  Board& board = *slot;
  const auto folder = FreshFolder("board-" + std::to_string(players));
  board.database = SqliteDatabase::Open((folder / "scores.db").string());
  board.database->Writer().Run([players](SqliteConnection& db) {
    std::mt19937 random(players);
    std::uniform_int_distribution<int> height(0, 100000);
    for (int i = 1; i <= players; ++i) {
      char playerId[17];
      std::snprintf(playerId, sizeof playerId, "%016x", i);
      const std::uint8_t digest[32] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                                       static_cast<std::uint8_t>(i >> 16)};
      db.Statement("INSERT INTO players (id, player_id, custom_id_hash, display_name, created_at)"
                   " VALUES (?1, ?2, ?3, ?4, ?5)")
          .Bind(1, i)
          .Bind(2, playerId)
          .BindBlob(3, digest, sizeof digest)
          .Bind(4, "Player " + std::to_string(i))
          .Bind(5, kNow)
          .Run();
      db.Statement("INSERT INTO statistic_values (statistic, period, player, value, reached_seq)"
                   " VALUES ('TowerHeight_All', 0, ?1, ?2, ?1)")
          .Bind(1, i)
          .Bind(2, height(random))
          .Run();
    }
  });
  board.scores = std::make_unique<SqliteScoreStore>(board.database);
  board.players = std::make_unique<SqlitePlayerStore>(board.database);
  const auto started = std::chrono::steady_clock::now();
  board.service = std::make_unique<PlayerService>(BenchConfig(), *board.players, *board.scores, [] { return kNow; });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "boards rebuilt from the store for %d players in %.3f s\n", players, seconds);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> anyone(1, players);
  for (int i = 0; i < 4096; ++i) board.rows.push_back(anyone(random));
  return board;
}

void BM_AroundPlayer(benchmark::State& state) {
  Board& board = BoardWith(static_cast<int>(state.range(0)));
  std::size_t next = 0;
  for (auto _ : state) {
    auto rows = board.service->Index().Around(kHeightAll, board.rows[next++ & 4095], 13);
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AroundPlayer)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_PositionOfPlayer(benchmark::State& state) {
  Board& board = BoardWith(static_cast<int>(state.range(0)));
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(board.service->Index().PositionOf(kHeightAll, board.rows[next++ & 4095]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PositionOfPlayer)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The bare board (positions, players and values, no names), filled in random order.
LeaderboardBoard& BareBoardWith(int players) {
  static std::map<int, std::unique_ptr<LeaderboardBoard>> built;
  auto& slot = built[players];
  if (!slot) {
    slot = std::make_unique<LeaderboardBoard>();
    std::mt19937 random(players);
    std::uniform_int_distribution<int> height(0, 100000);
    for (int i = 1; i <= players; ++i) slot->Offer(i, height(random), i);
  }
  return *slot;
}

void BM_BoardAround(benchmark::State& state) {
  const auto players = static_cast<int>(state.range(0));
  LeaderboardBoard& board = BareBoardWith(players);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> anyone(1, players);
  std::vector<int> who(4096);
  for (int& w : who) w = anyone(random);
  std::size_t next = 0;
  for (auto _ : state) {
    auto rows = board.RowsAround(who[next++ & 4095], 13);
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoardAround)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The whole around-me route as a logged-in player calls it: ticket check, ban check, listing
// and the JSON answer.
void BM_AroundRoute(benchmark::State& state) {
  Board& board = BoardWith(static_cast<int>(state.range(0)));
  static std::map<int, std::string> tickets;
  auto& auth = tickets[static_cast<int>(state.range(0))];
  if (auth.empty()) {
    const auto login = nlohmann::json::parse(board.service->Login(
        R"({"titleId":"critterstack-local","customId":"bench-around","createAccount":true})").body);
    auth = "Ticket " + login["sessionTicket"].get<std::string>();
    board.service->PostStatistics(auth, R"({"statistics":[{"name":"TowerHeight_All","value":50000}]})");
  }
  const PlayerService::Params query{{"statistic", "TowerHeight_All"}, {"max", "13"}};
  for (auto _ : state) {
    auto reply = board.service->LeaderboardAround(auth, query);
    benchmark::DoNotOptimize(reply.body.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AroundRoute)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

double Percentile(std::vector<double>& values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

// The board of `players` players loaded into the Redis of CRITTER_BENCH_REDIS; nullptr (and
// the benchmark skipped) without one.
RedisLeaderboards* RedisBoardWith(benchmark::State& state, int players) {
  const char* address = std::getenv("CRITTER_BENCH_REDIS");
  const auto where = address ? ListenAddress::Parse(address) : std::nullopt;
  if (!where) {
    state.SkipWithError("CRITTER_BENCH_REDIS is not set");
    return nullptr;
  }
  Board& board = BoardWith(players);
  if (!board.redis) {
    board.catalog = std::make_unique<StatisticCatalog>(PlayerConfig::DefaultStatistics());
    board.redis = std::make_unique<RedisLeaderboards>(where->host, where->port, *board.players, *board.catalog,
                                                      [] { return kNow; });
    const auto started = std::chrono::steady_clock::now();
    board.redis->Rebuild();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "boards loaded into Redis for %d players in %.3f s\n", players, seconds);
  }
  return board.redis.get();
}

// A listing as the routes ask for it, from Redis: the top 100, or the 13 rows around a player,
// names included. Latency percentiles over every call.
void RedisListing(benchmark::State& state, bool around) {
  const int players = static_cast<int>(state.range(0));
  RedisLeaderboards* redis = RedisBoardWith(state, players);
  if (!redis) return;
  const std::vector<std::int64_t>& rows = BoardWith(players).rows;
  const auto pages = static_cast<std::size_t>(std::max(1, players / 100));  // every page of the board
  std::vector<double> latencies;
  std::size_t next = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    auto listing = around ? redis->Around(kHeightAll, rows[next++ & 4095], 13)
                          : redis->Top(kHeightAll, static_cast<std::int64_t>(next++ % pages) * 100, 100);
    benchmark::DoNotOptimize(listing.data());
    latencies.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
  }
  state.counters["p50_us"] = Percentile(latencies, 0.50);
  state.counters["p99_us"] = Percentile(latencies, 0.99);
  state.SetItemsProcessed(state.iterations());
}

void BM_RedisBoardTop(benchmark::State& state) { RedisListing(state, false); }
void BM_RedisBoardAround(benchmark::State& state) { RedisListing(state, true); }
void BM_RedisBoardPosition(benchmark::State& state) {
  const int players = static_cast<int>(state.range(0));
  RedisLeaderboards* redis = RedisBoardWith(state, players);
  if (!redis) return;
  const std::vector<std::int64_t>& rows = BoardWith(players).rows;
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(redis->PositionOf(kHeightAll, rows[next++ & 4095]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RedisBoardTop)->Arg(1000)->Arg(1000000)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedisBoardAround)->Arg(1000)->Arg(1000000)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedisBoardPosition)->Arg(1000)->Arg(1000000)->Iterations(5000)->Unit(benchmark::kMicrosecond);

// The player service on a store of its own for the posting benchmarks.
struct PostingService {
  std::unique_ptr<ScoreStore> scores;
  std::unique_ptr<PlayerStore> players;
  std::unique_ptr<PlayerService> service;
};

// One game's result (the four statistics of a ground) posted and durable before the answer, by
// many players at once; each sync to disk (each COMMIT on PostgreSQL) carries every post
// waiting for it.
void DurablePosts(benchmark::State& state, const std::function<std::unique_ptr<ScoreStore>()>& open) {
  static std::unique_ptr<PostingService> shared;
  static std::vector<std::string> auths;
  if (state.thread_index() == 0) {
    shared = std::make_unique<PostingService>();
    shared->scores = open();
    shared->players = CompanionStores::PlayersBeside(*shared->scores);
    shared->service = std::make_unique<PlayerService>(BenchConfig(), *shared->players, *shared->scores,
                                                      [] { return kNow; });
    auths.clear();
    // Fresh players per run: a database kept between runs already holds the earlier ones.
    const std::string run = std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    for (int i = 0; i < state.threads(); ++i) {
      const auto login = nlohmann::json::parse(shared->service->Login(
          R"({"titleId":"critterstack-local","customId":"poster-)" + run + "-" + std::to_string(i) +
          R"(","createAccount":true})").body);
      auths.push_back("Ticket " + login["sessionTicket"].get<std::string>());
    }
  }
  // Google Benchmark starts every thread's loop together, after the setup above.
  int value = 0;
  for (auto _ : state) {
    ++value;
    const std::string body = R"({"statistics":[{"name":"TowerHeight_All","value":)" + std::to_string(value) +
                             R"(},{"name":"TowerHeight_Month","value":)" + std::to_string(value) +
                             R"(},{"name":"TowerCount_All","value":)" + std::to_string(value % 500) +
                             R"(},{"name":"TowerCount_Month","value":)" + std::to_string(value % 500) + "}]}";
    const auto reply = shared->service->PostStatistics(auths[static_cast<std::size_t>(state.thread_index())], body);
    if (reply.status != 200) state.SkipWithError(reply.body.c_str());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DurablePosts(benchmark::State& state) {
  DurablePosts(state, [] {
    return std::make_unique<SqliteScoreStore>(SqliteDatabase::Open((FreshFolder("posts") / "scores.db").string()));
  });
}
BENCHMARK(BM_DurablePosts)->Threads(1)->Threads(16)->Threads(64)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same on the PostgreSQL of CRITTER_BENCH_POSTGRES (a postgresql:// URL), committed
// (synchronous_commit on) before each answer.
void BM_DurablePostsPostgres(benchmark::State& state) {
  const char* url = std::getenv("CRITTER_BENCH_POSTGRES");
  if (!url || !*url) return state.SkipWithError("CRITTER_BENCH_POSTGRES is not set");
  DurablePosts(state, [url] { return std::make_unique<PostgresScoreStore>(url, 32, 4); });
}
BENCHMARK(BM_DurablePostsPostgres)->Threads(1)->Threads(16)->Threads(64)->Threads(256)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
