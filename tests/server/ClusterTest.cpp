/*
 * Runs the cluster script with real processes, breaks parts of it, and checks that acknowledged
 * data survives and that the instances agree. A Cluster starts everything in its constructor and
 * stops it in its destructor; a failed start is only recorded, so each test asserts up() first.
 * Clients usually enter through nginx, while InstancePort reaches one server directly to compare
 * instances. Stores opened on DatabaseUrl read PostgreSQL without going through a server and
 * supply the expected values. Running the script's "up" again revives whatever was killed.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <httplib.h>

#include <future>

#include "LocalServices.h"
#include "ServerTestKit.h"
#include "server/ScoreService.h"
#include "server/ads/HouseAdSettings.h"
#include "server/players/PlayerClient.h"
#include "server/postgres/PostgresScoreStore.h"
#include "server/postgres/PostgresTitleServiceStore.h"

using namespace server_test;

namespace {

// scripts/cluster run in a temporary folder on free loopback ports: PostgreSQL, Redis, three
// critter-server processes and nginx in front.
class Cluster {
 public:
  // Only nginx's port is chosen here; the others are read from ports.env once the script has run.
  Cluster() : port_(FreePort()) {
    // PostgreSQL runs as its own user and must be able to pass through this folder.
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    // The temporary stream closes at the end of this statement, so the settings are on disk before
    // the script starts.
    std::ofstream(dir_.path() / "server.json") << "{\"scorePayloadKeyText\":\"" << kKeyText
                                               << "\",\"passwordHashIterations\":1000,\"accessLog\":false,\"maxRequestBodyBytes\":65536}";
    up_ = Script("up") == 0;
    std::ifstream ports(dir_.path() / "cluster" / "ports.env");
    // Each line has the form NAME=number: "PG_PORT=5433" would store 5433 under PG_PORT. Lines
    // without an equals sign are skipped.
    for (std::string line; std::getline(ports, line);) {
      const auto eq = line.find('=');
      if (eq != std::string::npos) ports_[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
  }
  // Runs after a failed start too, and before the members are destroyed, so the script still finds
  // its folder.
  ~Cluster() { Script("down"); }

  bool up() const { return up_; }
  int port() const { return port_; }
  // Not const, because a lookup with [] adds a missing name with port 0.
  int InstancePort(int i) { return ports_["INSTANCE_PORT_" + std::to_string(i)]; }
  std::string DatabaseUrl() { return "postgresql://critter@127.0.0.1:" + std::to_string(ports_["PG_PORT"]) + "/critter"; }

  // The settings travel as environment variables in front of the command, and the output is
  // appended, so Log() shows every run of this cluster. The result is the raw status from
  // std::system, not an exit code: compare it with 0 only.
  int Script(const std::string& command) const {
    const std::string line = "CLUSTER_DIR='" + (dir_.path() / "cluster").string() + "' CLUSTER_PORT=" +
                             std::to_string(port_) + " CLUSTER_CONFIG='" + (dir_.path() / "server.json").string() +
                             "' CRITTER_SERVER='" CRITTER_SERVER_BINARY "' '" CRITTER_SOURCE_DIR "/scripts/cluster' " +
                             command + " >> '" + (dir_.path() / "script.log").string() + "' 2>&1";
    return std::system(line.c_str());
  }
  // Sends the signal, then waits for the process to go, at most 500 * 10 ms = 5 s. The assertion
  // needs a void function and leaves only this one, so the calling test carries on.
  void KillPidFile(const std::string& relative, int signal) {
    std::ifstream in(dir_.path() / "cluster" / relative);
    int pid = 0;
    in >> pid;
    // The pid stays 0 when the file is missing or empty, and kill(0) would signal the test's own
    // process group.
    ASSERT_GT(pid, 0) << relative;
    kill(pid, signal);
    for (int i = 0; i < 500 && Running(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Gone, or a zombie its (reparented) parent has not reaped yet.
  static bool Running(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string ignored, state;
    // The line reads like "123 (nginx) S 1 ...". Skipping to the bracket steps over the process
    // name, and the next word is the state. For a process that is gone the file does not open and
    // the stream fails.
    std::getline(stat, ignored, ')');
    stat >> state;
    return stat && state != "Z";
  }
  void StopPostgres() {
    const std::string data = (dir_.path() / "cluster" / "postgres" / "data").string();
    // pg_ctl refuses to run as root, so root switches to the postgres user first.
    const std::string owner = geteuid() == 0 ? "runuser -u postgres -- " : "";
    // The version sort picks the newest installed PostgreSQL. Immediate mode stops it without a
    // clean shutdown, so the next start has to recover from its log; -w waits until it has
    // stopped.
    std::system((owner + "$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)/pg_ctl -D '" + data +
                 "' -m immediate -w stop > /dev/null 2>&1").c_str());
  }
  std::string Log() const {
    std::ifstream in(dir_.path() / "script.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  TempDir dir_;
  int port_;
  bool up_ = false;
  std::map<std::string, int> ports_;
};

struct Player {
  std::string zoid;
  std::string token;
};

std::vector<Player> MakePlayers(int port, int count, const std::string& prefix) {
  std::vector<Player> players;
  GameClient client(port);
  for (int p = 0; p < count; ++p) {
    const std::string zoid = prefix + "Zoid" + std::to_string(p);
    players.push_back(Player{zoid, MakeAccount(client, prefix + "Name" + std::to_string(p), zoid)});
  }
  return players;
}

// Uses the server's own DayOf, so the test and the server agree on where a day begins.
std::int64_t Today() {
  return critter_server::ScoreService::DayOf(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// A failed request becomes an object holding just the status. It can't equal an expected rank, so
// the test fails and prints the status.
nlohmann::json RankOf(GameClient& client, const std::string& zoid) {
  const Reply reply = client.DailyRank(-1, -1, "normal", zoid);
  return reply.status == 200 ? nlohmann::json::parse(reply.body) : nlohmann::json{{"status", reply.status}};
}

// What every instance must answer for each player: computed from the database's daily bests.
void ExpectRanksMatchTheDatabase(Cluster& cluster, const std::vector<int>& instances) {
  critter_server::PostgresScoreStore store(cluster.DatabaseUrl(), 1, 1);
  // The bests are read once, before the requests, so no score may be submitted while this runs.
  const auto bests = store.LoadDailyBests(Today(), critter_server::ScoreMode::Normal);
  for (int instance : instances) {
    GameClient client(cluster.InstancePort(instance));
    for (const auto& self : bests) {
      int higher = 0, more = 0;
      for (const auto& other : bests) {
        if (other.zoid == self.zoid) continue;
        // A rank is the number of other players who are strictly better, so equal players share
        // one. Heights of 120, 120 and 90 give ranks 0, 0 and 2, each with a total of 2.
        higher += other.height > self.height;
        more += other.count > self.count;
      }
      const nlohmann::json expected{{"totalcount_heightscore", bests.size() - 1},
                                    {"totalcount_countscore", bests.size() - 1},
                                    {"heightuserrank", higher},
                                    {"countuserrank", more}};
      EXPECT_EQ(RankOf(client, self.zoid), expected) << "instance " << instance << " " << self.zoid;
    }
  }
}

}  // namespace

// Players submit through nginx while one instance dies by SIGKILL: every acknowledged score is
// in PostgreSQL, and every instance ranks from the same numbers at once.
TEST(ClusterTest, KillNineKeepsAcknowledgedScoresAndInstancesRankTogether) {
  Cluster cluster;
  ASSERT_TRUE(cluster.up()) << cluster.Log();
  const auto players = MakePlayers(cluster.port(), 6, "kill");
  for (const auto& p : players) ASSERT_FALSE(p.token.empty());

  std::mutex mutex;
  std::set<std::pair<std::string, int>> acknowledged;
  std::atomic<int> acks{0};
  std::vector<std::thread> senders;
  for (const Player& player : players) {
    // The player is copied into the thread; everything else is shared by reference and outlives
    // it, because the threads are joined below.
    senders.emplace_back([&, player] {
      GameClient client(cluster.port());
      // Heights are unique per player, so each acknowledged pair stands for exactly one
      // submission.
      for (int height = 1; height <= 120; ++height) {
        const Reply reply = client.Submit(player.token, "normal", player.zoid,
                                          EncryptRecord(ScoreRecordJson(height, height % 40)));
        if (reply.status != 200) continue;  // lost with the killed instance: not acknowledged
        // The lock guards the set. The counter is atomic, so the main thread can wait on it
        // without taking the lock.
        std::lock_guard lock(mutex);
        acknowledged.emplace(player.zoid, height);
        ++acks;
      }
    });
  }
  while (acks.load() < 150) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // By now 150 of the 720 submissions are acknowledged, so the kill lands while the senders are at
  // work.
  cluster.KillPidFile("instance-1.pid", SIGKILL);
  // After the joins nothing writes to the set any more, and it can be read without the lock.
  for (auto& t : senders) t.join();
  EXPECT_GT(acknowledged.size(), 400u);  // the other two instances went on serving

  critter_server::PostgresScoreStore store(cluster.DatabaseUrl(), 1, 1);
  for (const Player& player : players) {
    std::set<int> stored;
    // The check runs one way only. A score may be stored without an acknowledgement, when the
    // instance died between the commit and its reply.
    for (const auto& score : store.LoadScoresOf(player.zoid)) stored.insert(score.height);
    for (const auto& [zoid, height] : acknowledged) {
      if (zoid == player.zoid) {
        EXPECT_TRUE(stored.count(height)) << zoid << " " << height;
      }
    }
  }
  // Instance 1 is still dead here and is checked after its restart.
  ExpectRanksMatchTheDatabase(cluster, {2, 3});
  ASSERT_EQ(cluster.Script("up"), 0) << cluster.Log();  // brings the dead instance back
  EXPECT_EQ(cluster.Script("status"), 0) << cluster.Log();
  ExpectRanksMatchTheDatabase(cluster, {1});
}

// Redis dies and comes back empty: the routes answer 503 meanwhile and the ranks come back
// complete from PostgreSQL. PostgreSQL dies: 503 meanwhile, then the instances reconnect.
TEST(ClusterTest, LosingRedisOrPostgresAnswers503AndLosesNothingAcknowledged) {
  Cluster cluster;
  ASSERT_TRUE(cluster.up()) << cluster.Log();
  const auto players = MakePlayers(cluster.port(), 5, "loss");
  GameClient client(cluster.port());
  std::vector<std::pair<std::string, int>> acknowledged;
  // Returns the distinct statuses, so {200} means every player's score was accepted and {503} that
  // every one was refused. Accepted scores are noted for the final check.
  const auto submitAll = [&](int height) {
    std::set<int> statuses;
    for (const Player& p : players) {
      const Reply reply = client.Submit(p.token, "normal", p.zoid, EncryptRecord(ScoreRecordJson(height, 3)));
      statuses.insert(reply.status);
      if (reply.status == 200) acknowledged.emplace_back(p.zoid, height);
    }
    return statuses;
  };
  EXPECT_EQ(submitAll(100), std::set<int>{200});

  cluster.KillPidFile("redis/redis.pid", SIGKILL);
  EXPECT_EQ(submitAll(200), std::set<int>{503});
  EXPECT_EQ(client.DailyRank(1, 1, "normal", players[0].zoid).status, 503);
  ASSERT_EQ(cluster.Script("up"), 0) << cluster.Log();  // an empty Redis
  // The 503 submissions were committed before Redis failed them; a rebuild shows them too.
  ExpectRanksMatchTheDatabase(cluster, {1, 2, 3});
  EXPECT_EQ(submitAll(300), std::set<int>{200});

  cluster.StopPostgres();
  // These scores were never acknowledged, so nothing below expects to find them.
  EXPECT_EQ(submitAll(400), std::set<int>{503});
  ASSERT_EQ(cluster.Script("up"), 0) << cluster.Log();
  std::set<int> afterRestart;
  // Gives the instances up to three rounds to reconnect; one full round of 200s is enough. A
  // player accepted in more than one round is noted twice, which does no harm because the check
  // below only looks for presence.
  for (int attempt = 0; attempt < 3 && afterRestart != std::set<int>{200}; ++attempt) afterRestart = submitAll(500);
  EXPECT_EQ(afterRestart, std::set<int>{200});

  critter_server::PostgresScoreStore store(cluster.DatabaseUrl(), 1, 1);
  for (const auto& [zoid, height] : acknowledged) {
    bool found = false;
    for (const auto& score : store.LoadScoresOf(zoid)) found = found || score.height == height;
    EXPECT_TRUE(found) << zoid << " " << height;
  }
  ExpectRanksMatchTheDatabase(cluster, {1, 2, 3});
}

// The player and title services of every instance share PostgreSQL and the boards in Redis: a
// statistic posted through nginx is on every instance's board at once, a ticket from one
// instance works on the others, feedback taken by any of them reaches the operator, and a
// push message queued once answers a poll held by any instance. House ads need no store.
TEST(ClusterTest, EveryInstanceServesPlayersAndTitleServicesFromTheSharedStores) {
  Cluster cluster;
  ASSERT_TRUE(cluster.up()) << cluster.Log();
  PlayerClient front(cluster.port());
  std::vector<LoggedIn> players;
  std::vector<std::pair<std::string, int>> board;
  for (int p = 1; p <= 4; ++p) {
    const std::string name = "Player" + std::to_string(p);
    players.push_back(LogInNew(front, "cluster-custom-id-" + std::to_string(p)));
    ASSERT_EQ(SetName(front, players.back(), name).status, 200);
    ASSERT_EQ(PostStats(front, players.back(), {{"TowerHeight_All", 100 * p}}).status, 200);
    // Each new player has the highest value so far, so inserting at the front keeps the board best
    // first: after two, Player2 with 200 and then Player1 with 100.
    board.insert(board.begin(), {name, 100 * p});
    for (int instance = 1; instance <= 3; ++instance) {
      // Asks each instance directly and without waiting, so a value posted through nginx must
      // already be visible everywhere.
      PlayerClient direct(cluster.InstancePort(instance));
      EXPECT_EQ(NamesAndValues(direct.Get("/leaderboards/TowerHeight_All")), board) << "instance " << instance;
      // The first player's ticket was issued through nginx and must be accepted by all three
      // instances.
      const Reply around = direct.Get("/player/leaderboard/around?statistic=TowerHeight_All", players.front().auth);
      EXPECT_EQ(around.status, 200) << "instance " << instance;
    }
  }

  std::string report;
  // 4000 characters of three bytes make 12,000 bytes, and percent-encoding triples that to 36,000,
  // still under the configured 65,536.
  for (int i = 0; i < 4000; ++i) report += "あ";
  httplib::Client web("127.0.0.1", cluster.port());
  const auto posted = web.Post("/feedback",
                               "entry.1059256184=" + httplib::detail::encode_query_param(report) +
                                   "&entry.1326304930=Linux&entry.205201509=1.5&entry.1582749062=desk",
                               "application/x-www-form-urlencoded");
  // The client's result is empty when no answer arrived, so it is checked before it is
  // dereferenced.
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 200) << posted->body;
  critter_server::PostgresTitleServiceStore titleStore(critter_server::PgDatabase::Open(cluster.DatabaseUrl(), 1, 1));
  const auto feedback = titleStore.ListFeedback();
  ASSERT_EQ(feedback.size(), 1u);
  EXPECT_EQ(feedback[0].text, report);

  const auto registered = web.Post("/push/register", "{}", "application/json");
  ASSERT_TRUE(registered);
  const std::string token = nlohmann::json::parse(registered->body).at("token");
  // The poll runs in the background because it may be held until a message exists. The future
  // waits for its thread when destroyed, so the reference to the cluster stays valid even if an
  // assertion ends the test early.
  auto poll = std::async(std::launch::async, [&cluster, token] {
    httplib::Client held("127.0.0.1", cluster.InstancePort(2));
    // A held poll stays silent until there is something to deliver, so the client has to wait
    // longer than its default.
    held.set_read_timeout(30, 0);
    return held.Get("/push/poll", {{"Authorization", "Push " + token}});
  });
  // The command gets the database's URL and no instance's address, so instance 2 can learn of the
  // message only through the shared store.
  const std::string send = std::string(CRITTER_SERVER_BINARY) + " admin --db '" + cluster.DatabaseUrl() +
                           "' push send 'A new animal is here' > /dev/null 2>&1";
  ASSERT_EQ(std::system(send.c_str()), 0);
  // Blocks until the poll has been answered or has failed.
  const auto answer = poll.get();
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200);
  const auto messages = nlohmann::json::parse(answer->body).at("messages");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].at("text"), "A new animal is here");

  GameClient game(cluster.port());
  for (const std::string& format : critter_server::HouseAdSettings::Formats()) {
    EXPECT_EQ(game.Get("/ads/" + format).status, 200) << format;
  }
}
