/*
 * Checks what the score store keeps under stress, once on SQLite and once on Postgres. The first
 * test runs the server as a separate process, kills it under load and starts a second one on the
 * same database to compare the boards with what the posters saw acknowledged. The second races
 * eight threads posting for one player on a single server and expects the board to end at the
 * highest acknowledged value.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "server/LocalServices.h"
#include "server/players/PlayerClient.h"

using namespace server_test;

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Port 0 lets the system pick a free port, so the caller must ask the process which one it got.
// The temporary stream closes at the end of its statement, so the config file is complete before a
// server reads it.
std::vector<std::string> ServerArgs(const TempDir& dir, const std::string& db) {
  std::ofstream(dir.path() / "server.json") << "{\"scorePayloadKeyText\":\"" << kKeyText << "\"}";
  return {"--listen", "127.0.0.1:0", "--db", db, "--config", (dir.path() / "server.json").string()};
}

// Keyed by display name, so players on the board need distinct names or one would overwrite
// another.
std::map<std::string, int> PublicBoard(int port, const std::string& statistic) {
  PlayerClient client(port);
  std::map<std::string, int> values;
  for (const auto& [name, value] : NamesAndValues(client.Get("/leaderboards/" + statistic))) values[name] = value;
  return values;
}

class PlayerDurabilityTest : public ::testing::TestWithParam<StoreKind> {};
class RacingPosts : public ::testing::TestWithParam<StoreKind> {};

}  // namespace

// Players post a height and a count together, over and over; the server dies by SIGKILL in
// the middle. Every acknowledged post is there afterwards, and no post is there by halves.
TEST_P(PlayerDurabilityTest, KillNineKeepsEveryAcknowledgedPostWhole) {
  TempDir dir;
  std::unique_ptr<LocalPostgres> postgres;
  // Declared before the server processes and so destroyed after them; the database outlives both
  // servers.
  if (GetParam() != StoreKind::Sqlite) postgres = std::make_unique<LocalPostgres>();
  const auto args = ServerArgs(dir, postgres ? postgres->CreateDatabase() : "sqlite:" + (dir.path() / "scores.db").string());
  auto process = std::make_unique<ServerProcess>(args, dir.path() / "stderr.txt");
  ASSERT_GT(process->port(), 0) << process->firstLine() << ReadAll(dir.path() / "stderr.txt");

  constexpr int kPlayers = 4;
  std::vector<LoggedIn> players;
  for (int p = 0; p < kPlayers; ++p) {
    PlayerClient setup(process->port());
    players.push_back(LogInNew(setup, "crash-custom-id-" + std::to_string(p)));
    ASSERT_EQ(SetName(setup, players.back(), "crash" + std::to_string(p)).status, 200);
  }
  // Poster p writes just element p, and the main thread reads the elements after the joins, so no
  // lock is needed.
  std::vector<int> acknowledged(kPlayers, 0);
  std::atomic<int> acks{0};
  std::vector<std::thread> posters;
  for (int p = 0; p < kPlayers; ++p) {
    posters.emplace_back([&, p] {
      PlayerClient client(process->port());
      for (int n = 1; n < 1000000; ++n) {
        // Both statistics carry the same n in one request, which is what lets a half-stored post
        // show up later as unequal boards. The loop normally ends here, when the killed server
        // stops answering.
        if (PostStats(client, players[p], {{"TowerHeight_All", n}, {"TowerCount_All", n}}).status != 200) return;
        acknowledged[p] = n;
        ++acks;
      }
    });
  }
  while (acks.load() < 200) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The posters are still sending at this point. The kill has to come before the joins, because
  // the dead server is what makes their loops return.
  process->Kill(SIGKILL);
  process->Wait();
  for (auto& t : posters) t.join();

  // The same arguments mean the same database, but port 0 may give another port, so later reads
  // use again.port().
  ServerProcess again(args, dir.path() / "stderr2.txt");
  ASSERT_GT(again.port(), 0) << ReadAll(dir.path() / "stderr2.txt");
  const auto heights = PublicBoard(again.port(), "TowerHeight_All");
  const auto counts = PublicBoard(again.port(), "TowerCount_All");
  for (int p = 0; p < kPlayers; ++p) {
    const std::string name = "crash" + std::to_string(p);
    ASSERT_TRUE(heights.count(name)) << name;
    // The board may be ahead of the acknowledged value: if post 58 was stored but its answer died
    // with the server, the poster recorded 57 and the board shows 58.
    EXPECT_GE(heights.at(name), acknowledged[p]) << name;
    EXPECT_EQ(counts.at(name), heights.at(name)) << name;  // both statistics of a post, or neither
  }

  // The identifiers and tickets went through the access log's lines without leaving a trace.
  const std::string log = ReadAll(dir.path() / "stderr.txt") + ReadAll(dir.path() / "stderr2.txt");
  // Shows that the log does record requests; without this, an empty log would pass the two checks
  // below.
  EXPECT_NE(log.find("/player/statistics"), std::string::npos);
  EXPECT_EQ(log.find("crash-custom-id"), std::string::npos);
  // Seven characters is the length of "Ticket ", so the search is for the bare ticket.
  EXPECT_EQ(log.find(players[0].auth.substr(7)), std::string::npos);
}

// Posts of one player racing each other leave the board at the highest value posted.
TEST_P(RacingPosts, EndAtTheHighestValue) {
  StoreSite site(GetParam());
  LocalServer& server = site.server();
  PlayerClient setup(server.port());
  const LoggedIn player = LogInNew(setup, "racer");
  ASSERT_EQ(SetName(setup, player, "Racer").status, 200);
  std::atomic<int> highest{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < 8; ++t) {
    posters.emplace_back([&, t] {
      PlayerClient client(server.port());
      // Seeding with the thread number repeats the same values on each run; just the interleaving
      // changes.
      std::mt19937 random(t);
      for (int i = 0; i < 25; ++i) {
        const int value = std::uniform_int_distribution<int>(0, 100000)(random);
        if (PostStats(client, player, {{"TowerHeight_All", value}}).status != 200) return;
        int seen = highest.load();
        // A failed exchange reloads seen. With value 700 and seen 500, another thread storing 900
        // makes the exchange fail, seen becomes 900 and the loop ends without lowering the
        // maximum.
        while (value > seen && !highest.compare_exchange_weak(seen, value)) {
        }
      }
    });
  }
  for (auto& t : posters) t.join();
  using Rows = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(NamesAndValues(setup.Get("/leaderboards/TowerHeight_All")), (Rows{{"Racer", highest.load()}}));
}

INSTANTIATE_TEST_SUITE_P(Stores, PlayerDurabilityTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return StoreKindName(info.param); });
INSTANTIATE_TEST_SUITE_P(Stores, RacingPosts, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return StoreKindName(info.param); });
