// The shared stores under load: durable submissions on PostgreSQL, and daily-rank latency in
// Redis with a small and a huge day. Needs running servers, given by bench/cluster_bench.sh as
// CRITTER_BENCH_POSTGRES (a postgresql:// URL of an empty database) and CRITTER_BENCH_REDIS
// (HOST:PORT); without them the cases are skipped.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "protocol/ScorePayloadCipher.h"
#include "server/ScoreServer.h"
#include "server/SessionToken.h"
#include "server/postgres/PostgresScoreStore.h"
#include "server/redis/RedisDailyRanks.h"

namespace {

using namespace critter_server;
using Clock = std::chrono::steady_clock;

// The server config and the client-side cipher are both built from this text, so the server can
// decrypt what the load threads encrypt.
const std::string kKeyText = "f8CFfCcN590BK9YAqy4lrcQ3nf1jmATv1qicWSVF7xTCMfzClCopZExig2jF";
// Both the deadline of the load threads and the divisor of acks_per_s, so changing it keeps the
// rate per second.
constexpr auto kRunTime = std::chrono::seconds(5);
// Far from any real day, so the bench never touches the ranks of a running cluster.
constexpr std::int64_t kBenchDay = 900000;

// An empty variable counts as unset, so callers need to test only for null.
const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Sorts the caller's vector in place and takes the element at the rounded-down position, without
// interpolating. With 100 values and q = 0.99 the position is 0.99 * 99 = 98.01, so index 98. An
// empty vector gives 0.
double Percentile(std::vector<double>& values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

// Acknowledged submissions per second: each 200 leaves only after PostgreSQL's COMMIT of the
// batch that holds it returned (synchronous_commit on: the WAL is flushed).
void BM_CreateUpdatePostgres(benchmark::State& state) {
  const char* url = Env("CRITTER_BENCH_POSTGRES");
  if (!url) return state.SkipWithError("CRITTER_BENCH_POSTGRES is not set");
  const int clients = static_cast<int>(state.range(0));
  PostgresScoreStore store(url, 32, 4);
  std::vector<std::string> tokens;
  // Time and client count go into each id, so the 64- and 256-client cases don't collide even when
  // they start within the same second. The load threads rebuild the same ids from it, and the
  // result holds only letters and digits, as FieldRules::IsZoid demands.
  const std::string run = std::to_string(Now()) + "c" + std::to_string(clients);
  for (int c = 0; c < clients; ++c) {
    // The plain token stays here for the Authorization header; the store is handed only its hash.
    tokens.push_back(SessionToken::Generate());
    const std::string zoid = "z" + run + "n" + std::to_string(c);
    store.CreateAccount(NewAccount{zoid, zoid, "No name", "unused"}, SessionToken::Hash(tokens.back()), Now());
  }
  ServerConfig config;
  config.scorePayloadKeyText = kKeyText;
  config.accessLog = false;
  config.httpThreads = 64;
  ScoreServer server(config, store);
  // Port 0 lets the system choose a free port. Bind returns the port chosen, which the clients
  // need before they can connect.
  const int port = server.Bind(*ListenAddress::Parse("127.0.0.1:0"));
  // Serve occupies its own thread until Stop is called at the end, leaving this one free to run
  // the load.
  std::thread serving([&] { server.Serve(); });

  const ScorePayloadCipher cipher(kKeyText);
  // Runs once, as Iterations(1) below asks: one pass is a whole timed run with many clients, not a
  // single request.
  for (auto _ : state) {
    std::atomic<std::size_t> acks{0}, failures{0};
    std::mutex mutex;
    std::vector<double> latencies;
    std::vector<std::thread> threads;
    // One deadline shared by all threads. It is checked only between requests, so a request under
    // way when it passes still finishes and is counted.
    const auto end = Clock::now() + kRunTime;
    for (int t = 0; t < clients; ++t) {
      // t is copied because the loop goes on changing it; everything else is captured by reference
      // and outlives the threads, which are joined before the pass ends.
      threads.emplace_back([&, t] {
        // A client per thread, with its connection kept open, so the latencies measure requests
        // rather than repeated TCP handshakes.
        httplib::Client http("127.0.0.1", port);
        http.set_keep_alive(true);
        http.set_tcp_nodelay(true);
        const std::string zoid = "z" + run + "n" + std::to_string(t);
        const httplib::Headers headers{{"Authorization", "Token " + tokens[static_cast<std::size_t>(t)]}};
        std::vector<double> mine;
        // Heights climb from 0 to 3999 and start again, so a player's submissions are a mix of new
        // bests and lower scores.
        for (int i = 0; Clock::now() < end; ++i) {
          const auto payload = cipher.Encrypt(
              R"({"token":"","datetimenow":"2024-05-01 09:30:00Z","zpid":"","displayname":"No name","serveruserid":"","heightscore":)" +
              std::to_string(i % 4000) + R"(,"countscore":40})");
          const std::string body = R"({"iv":")" + payload.ivBase64 + R"(","mode":"normal","zoid":")" + zoid +
                                   R"(","data":")" + payload.dataBase64 + R"("})";
          // The clock starts after encryption and body building, so only the round trip is
          // measured.
          const auto begin = Clock::now();
          const auto res = http.Post("/score/createupdate", headers, body, "application/json");
          mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
          // res is empty when no reply arrived, which counts as a failure just like a status other
          // than 200. The latency of a failed request has already been recorded with the others.
          ++(res && res->status == 200 ? acks : failures);
        }
        // Each thread merges its samples once, after its last request, so waiting for this lock
        // never shows up in a latency.
        std::lock_guard lock(mutex);
        latencies.insert(latencies.end(), mine.begin(), mine.end());
      });
    }
    // After the joins no thread writes to latencies any more, so it can be read below without the
    // mutex.
    for (auto& t : threads) t.join();
    state.counters["acks_per_s"] = static_cast<double>(acks.load()) / std::chrono::duration<double>(kRunTime).count();
    state.counters["failures"] = static_cast<double>(failures.load());
    state.counters["p50_us"] = Percentile(latencies, 0.50);
    state.counters["p99_us"] = Percentile(latencies, 0.99);
  }
  // Stop comes first, since join waits for Serve to return; destroying a std::thread that was not
  // joined would end the process.
  server.Stop();
  serving.join();
}
// Real time is used because the work happens on other threads, whose CPU time the benchmark thread
// would not show.
BENCHMARK(BM_CreateUpdatePostgres)->Arg(64)->Arg(256)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// A store that only answers the daily bests a rebuild asks for: `players` synthetic players.
class SyntheticBests : public ScoreStore {
 public:
  explicit SyntheticBests(int players) : players_(players) {}
  CreateAccountResult CreateAccount(const NewAccount&, const TokenHash&, std::int64_t) override { return {}; }
  std::optional<AccountRecord> FindAccountByName(const std::string&) override { return std::nullopt; }
  void AddToken(std::int64_t, const TokenHash&, std::int64_t, int) override {}
  std::optional<AccountRecord> FindAccountByToken(const TokenHash&, std::int64_t) override { return std::nullopt; }
  void RecordScore(const ScoreEntry&) override {}
  void RecordScores(const std::vector<ScoreEntry>&) override {}
  // Ignores day and mode. The fixed seed gives the same players on every load, and the braces
  // evaluate left to right, so each height (0 to 4999) is drawn before its count (0 to 59).
  std::vector<DailyBest> LoadDailyBests(std::int64_t, ScoreMode) override {
    std::mt19937 random(7);
    std::vector<DailyBest> bests;
    bests.reserve(static_cast<std::size_t>(players_));
    for (int i = 0; i < players_; ++i) {
      bests.push_back(DailyBest{"p" + std::to_string(i), static_cast<int>(random() % 5000), static_cast<int>(random() % 60)});
    }
    return bests;
  }
  std::vector<DailyTopEntry> LoadDailyTop(std::int64_t, ScoreMode, DailyKind, int) override { return {}; }
  std::vector<ScoreEntry> LoadScoresOf(const std::string&) override { return {}; }

 private:
  int players_;
};

// One rank query after another against a day of `players` players held in Redis.
void BM_RankRedis(benchmark::State& state) {
  const char* address = Env("CRITTER_BENCH_REDIS");
  if (!address) return state.SkipWithError("CRITTER_BENCH_REDIS is not set");
  const auto where = ListenAddress::Parse(address);
  const int players = static_cast<int>(state.range(0));
  SyntheticBests store(players);
  RedisDailyRanks ranks(where->host, where->port, store, ScoreBounds{});
  // The sizes get days 901000 and 1900000, so neither case ranks against the other's players.
  const std::int64_t day = kBenchDay + players;  // one day per size
  // Loading is timed on its own as load_s, outside the measured loop.
  const auto loadBegin = Clock::now();
  ranks.Rebuild(day, ScoreMode::Normal);
  state.counters["load_s"] = std::chrono::duration<double>(Clock::now() - loadBegin).count();
  std::mt19937 random(11);
  std::vector<double> latencies;
  for (auto _ : state) {
    const auto begin = Clock::now();
    // Ids are drawn from twice the number of players: with 1000 stored as p0 to p999, the draw
    // runs to p1999, so about half the queries are for players the day does not hold.
    // DoNotOptimize keeps the unused answer from being optimized away.
    benchmark::DoNotOptimize(ranks.Rank(day, ScoreMode::Normal, "p" + std::to_string(random() % static_cast<unsigned>(players * 2)),
                                        static_cast<int>(random() % 5000), static_cast<int>(random() % 60)));
    latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
  }
  state.counters["p50_us"] = Percentile(latencies, 0.50);
  state.counters["p99_us"] = Percentile(latencies, 0.99);
}
// The fixed count spares the library its trial runs, each of which would load the day again. It
// also gives the p99 substance: index 19799 of 20000 sorted samples, with 200 above it.
BENCHMARK(BM_RankRedis)->Arg(1000)->Arg(1000000)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
