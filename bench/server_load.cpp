// Load on critter-server's two hot routes over loopback, with real HTTP clients and a real
// SQLite file. Each run drives the server from many client threads for a fixed time and
// reports throughput and latency percentiles as counters.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "protocol/ScorePayloadCipher.h"
#include "server/PasswordHasher.h"
#include "server/ScoreServer.h"
#include "server/SessionToken.h"
#include "server/SqliteScoreStore.h"

namespace {

using namespace critter_server;
using Clock = std::chrono::steady_clock;

// Measures the score server from the outside and the password hasher on its own. The two load
// benchmarks follow one order: create a site with an empty store, write accounts or scores
// straight into that store, start the server on it, let client threads send requests for a fixed
// time, then turn the merged latencies into counters. The seeding has to come before the start,
// because the server builds its boards from the store when it is constructed. This key text goes
// to both the server's configuration and the client-side cipher, which must agree for submissions
// to be readable.
const std::string kKeyText = "f8CFfCcN590BK9YAqy4lrcQ3nf1jmATv1qicWSVF7xTCMfzClCopZExig2jF";
constexpr auto kRunTime = std::chrono::seconds(4);
constexpr int kClientThreads = 16;  // leaves cores for the server on a 15-core machine

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

ServerConfig BenchConfig(int clients) {
  ServerConfig config;
  config.scorePayloadKeyText = kKeyText;
  config.accessLog = false;
  config.httpThreads = clients + 8;  // one per keep-alive connection, as in a deployment
  return config;
}

// A fresh database file with a running server on an ephemeral port.
struct Site {
  // The server refers to the store, and the thread runs the server, so teardown has to go thread,
  // server, store, then folder.
  std::filesystem::path dir;
  std::unique_ptr<SqliteScoreStore> store;
  std::unique_ptr<ScoreServer> server;
  std::thread thread;
  int port = 0;
  double startSeconds = 0;

  Site() {
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array and not
    // a string literal.
    char pattern[] = "/tmp/critter-bench-XXXXXX";
    dir = mkdtemp(pattern);
    store = std::make_unique<SqliteScoreStore>((dir / "scores.db").string());
  }
  void Start(int clients) {
    const auto begin = Clock::now();
    server = std::make_unique<ScoreServer>(BenchConfig(clients), *store);  // rebuilds today's boards
    startSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
    // Port 0 lets the system pick a free port, and Bind returns the one chosen. Binding before the
    // thread starts means the port is known to the clients created afterwards.
    port = server->Bind(*ListenAddress::Parse("127.0.0.1:0"));
    thread = std::thread([this] { server->Serve(); });
    // The result of Get is false while no response arrives, so the loop below polls until the
    // server answers; load never starts against a server that is still coming up.
    httplib::Client probe("127.0.0.1", port);
    while (!probe.Get("/healthz")) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~Site() {
    // Stop comes first so that Serve can return; without it the join would wait forever. Start
    // must have run before this destructor, since it uses the server and the thread.
    server->Stop();
    thread.join();
    server.reset();
    store.reset();
    std::filesystem::remove_all(dir);
  }
};

// Latencies include those of failed requests, and stay in thread-merge order until Report sorts
// them in place.
struct LoadResult {
  std::size_t requests = 0;
  std::size_t failures = 0;
  double seconds = 0;
  std::vector<double> latenciesUs;
};

// Runs one request function per client thread until the time is up.
template <class Request>
LoadResult Drive(int port, int threads, Request request) {
  std::mutex mutex;
  LoadResult total;
  // Holds the clients back until all the threads exist, so that early ones don't run against a
  // half-loaded server.
  std::atomic<bool> go{false};
  std::vector<std::thread> clients;
  for (int t = 0; t < threads; ++t) {
    clients.emplace_back([&, t] {
      httplib::Client http("127.0.0.1", port);
      http.set_keep_alive(true);
      http.set_tcp_nodelay(true);  // as libcurl does; otherwise Nagle holds each body back
      // A fixed seed per thread gives the threads different request sequences that repeat from run
      // to run.
      std::mt19937 random(static_cast<unsigned>(t) * 7919u + 1u);
      // Samples are collected per thread and merged under the mutex once the run is over, which
      // keeps lock contention out of the measured latencies.
      std::vector<double> latencies;
      std::size_t failures = 0;
      while (!go.load()) std::this_thread::yield();
      const auto end = Clock::now() + kRunTime;
      // The deadline is checked before a request, not during it, so the last one may finish late.
      // That is why the total time is measured up to the final join instead of taken as kRunTime.
      for (std::size_t i = 0; Clock::now() < end; ++i) {
        const auto begin = Clock::now();
        const bool ok = request(http, t, i, random);
        latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
        failures += ok ? 0 : 1;
      }
      std::lock_guard lock(mutex);
      total.failures += failures;
      total.latenciesUs.insert(total.latenciesUs.end(), latencies.begin(), latencies.end());
    });
  }
  const auto begin = Clock::now();
  go = true;
  for (auto& c : clients) c.join();
  total.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  total.requests = total.latenciesUs.size();
  return total;
}

void Report(benchmark::State& state, LoadResult& result, const char* rateName) {
  auto& l = result.latenciesUs;
  std::sort(l.begin(), l.end());
  // Takes the sample at the rounded-down rank, without interpolation, and relies on the sort
  // above: with 1000 samples, p99 is index 0.99 * 999 = 989.
  const auto at = [&](double q) { return l.empty() ? 0.0 : l[static_cast<std::size_t>(q * (l.size() - 1))]; };
  double sum = 0;
  for (double v : l) sum += v;
  // Only successful requests count towards the rate: 1000 requests with 10 failures in 4 s give
  // 247.5 per second.
  state.counters[rateName] = static_cast<double>(result.requests - result.failures) / result.seconds;
  state.counters["failures"] = static_cast<double>(result.failures);
  state.counters["mean_us"] = l.empty() ? 0 : sum / static_cast<double>(l.size());
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = l.empty() ? 0 : l.back();
}

// Today's board filled with `players` distinct players with spread-out (and tied) values.
void SeedToday(SqliteScoreStore& store, int players) {
  // One account owns all the seeded scores, and the differing zoid makes the players distinct. The
  // token itself is dropped, as nobody logs in with it.
  const TokenHash token = SessionToken::Hash(SessionToken::Generate());
  store.CreateAccount(NewAccount{"benchseed", "benchseed", "seed", "unused"}, token, Now());
  const std::int64_t accountId = store.FindAccountByName("benchseed")->id;
  // Whole days since the Unix epoch in UTC; 1714564800 / 86400 gives 19844.
  const std::int64_t day = Now() / 86400;
  std::mt19937 random(5);
  std::vector<ScoreEntry> batch;
  for (int i = 0; i < players; ++i) {
    ScoreEntry e;
    e.accountId = accountId;
    char zoid[16];  // snprintf sidesteps a false -Wrestrict of GCC 12 on string concatenation
    std::snprintf(zoid, sizeof zoid, "p%d", i);
    e.zoid = zoid;
    e.day = day;
    e.height = static_cast<int>(random() % 5000);
    e.count = static_cast<int>(random() % 60);
    e.displayName = "No name";
    e.clientTime = "2024-05-01 09:30:00Z";
    e.receivedAt = Now();
    batch.push_back(std::move(e));
    // Batches bound the memory held and the size of each write. The call after the loop records
    // the remainder: 1000 players go entirely through it, while 100000 fill two batches and leave
    // it an empty one.
    if (batch.size() == 50000) {
      store.RecordScores(batch);
      batch.clear();
    }
  }
  store.RecordScores(batch);
}

void BM_DailyRank(benchmark::State& state) {
  const int players = static_cast<int>(state.range(0));
  Site site;
  SeedToday(*site.store, players);
  site.Start(kClientThreads);
  for (auto _ : state) {
    LoadResult result = Drive(site.port, kClientThreads, [players](httplib::Client& http, int, std::size_t,
                                                                   std::mt19937& random) {
      // Ids are drawn from twice the seeded range, so about half the queries name a player who is
      // not on the board; with 1000 players, p1000 to p1999 are absent.
      const std::string path = "/score/dailyrank?height=" + std::to_string(random() % 5000) +
                               "&count=" + std::to_string(random() % 60) +
                               "&mode=normal&zoid=p" + std::to_string(random() % static_cast<unsigned>(players * 2));
      const auto res = http.Get(path.c_str());
      return res && res->status == 200;
    });
    Report(state, result, "req_per_s");
  }
  state.counters["board_rebuild_s"] = site.startSeconds;
}
// One iteration is enough because Drive sets its own duration; more would repeat the load and
// overwrite the counters.
BENCHMARK(BM_DailyRank)->Arg(1000)->Arg(100000)->Arg(1000000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// Acknowledged submissions per second: each 200 is sent only after the group commit that
// holds it reached the disk (WAL, synchronous=FULL).
void BM_CreateUpdate(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  Site site;
  std::vector<std::string> tokens;
  for (int c = 0; c < clients; ++c) {
    // The client keeps the plain token for its header while the store gets the hash. Index c links
    // token, account and zoid, and later matches the client thread number.
    tokens.push_back(SessionToken::Generate());
    site.store->CreateAccount(NewAccount{"bench" + std::to_string(c), "zoid" + std::to_string(c), "No name", "unused"},
                              SessionToken::Hash(tokens.back()), Now());
  }
  site.Start(clients);
  const ScorePayloadCipher cipher(kKeyText);
  for (auto _ : state) {
    // The cipher and the tokens are shared by reference among all client threads. Building and
    // encrypting the body happens inside the timed request, so the latency includes that client
    // work.
    LoadResult result = Drive(site.port, clients, [&](httplib::Client& http, int t, std::size_t i, std::mt19937&) {
      const std::string record =
          R"({"token":"","datetimenow":"2024-05-01 09:30:00Z","zpid":"","displayname":"No name","serveruserid":"","heightscore":)" +
          std::to_string(i % 4000) + R"(,"countscore":40})";
      const auto payload = cipher.Encrypt(record);
      // The encrypted parts can be pasted into the JSON unescaped, since Base64 text contains no
      // quotes or backslashes.
      const std::string body = R"({"iv":")" + payload.ivBase64 + R"(","mode":"normal","zoid":"zoid)" +
                               std::to_string(t) + R"(","data":")" + payload.dataBase64 + R"("})";
      const httplib::Headers headers{{"Authorization", "Token " + tokens[static_cast<std::size_t>(t)]}};
      const auto res = http.Post("/score/createupdate", headers, body, "application/json");
      return res && res->status == 200;
    });
    Report(state, result, "acks_per_s");
  }
}
BENCHMARK(BM_CreateUpdate)->Arg(32)->Arg(128)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The cost of one password check at the shipped setting (10 000 PBKDF2-HMAC-SHA256
// iterations); its inverse is the logins per second one core can serve.
void BM_PasswordVerify(benchmark::State& state) {
  const PasswordHasher hasher(static_cast<int>(state.range(0)));
  // Hashing happens once, outside the loop, so just the check of a matching password is timed.
  const std::string hash = hasher.Hash("Zx9Yw8Vu7Ts6Rq5Po4");
  for (auto _ : state) benchmark::DoNotOptimize(hasher.Verify("Zx9Yw8Vu7Ts6Rq5Po4", hash));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PasswordVerify)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
