/*
 * Runs the real client against the real server over loopback HTTP and checks the daily rank each
 * player gets back. A game goes through login, sending the score and asking for the rank, with the
 * client world pumped between the steps until the answer is in. The players share one server and
 * database, so each expected rank depends on the games before it.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "ScoreClientTestKit.h"
#include "core/KbCommonAction.h"
#include "engine/services/SettingsStore.h"
#include "platform/net/CurlHttpClient.h"
#include "ranking/KbScoreServerManager.h"
#include "server/ScoreServer.h"
#include "server/ServerConfig.h"
#include "server/SqliteScoreStore.h"
#include "support/ServingThread.h"

using namespace score_client_test;

namespace {

// critter-server's own classes on an ephemeral loopback port, with a SQLite file.
class RealServer {
 public:
  // store_ is declared first, so it exists before server_ is given it and, as members are
  // destroyed in reverse, outlives the server and its serving thread.
  explicit RealServer(const std::string& dbPath) : store_(dbPath) {
    critter_server::ServerConfig config;
    config.scorePayloadKeyText = kKeyText;
    config.passwordHashIterations = 1000;  // sanitizer builds are slow; the cost is a setting
    config.accessLog = false;
    config.httpThreads = 8;
    server_ = std::make_unique<critter_server::ScoreServer>(config, store_);
    serving_ = std::make_unique<ServingThread>(*server_);
  }
  // The port is known only once the serving thread has one, so the address is built on request.
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(serving_->port()); }

 private:
  critter_server::SqliteScoreStore store_;
  std::unique_ptr<critter_server::ScoreServer> server_;
  std::unique_ptr<ServingThread> serving_;
};

struct Game {
  const char* player;
  GroundMode mode;
  int height;
  int count;
};

// Each player is a fresh install: its own settings (account, game user id) and first launch.
ScoreDailyRank PlayAndAsk(const std::string& url, const Game& game) {
  ClientWorld world(url);
  engine::SettingsStore::Instance().SetString("gameuserid", std::string("player") + game.player);
  platform::CurlHttpClient http;
  KbScoreServerManager* manager = KbScoreServerManager::Instance();
  manager->httpClient = &http;
  KbCommonAction::Instance()->groundMode = game.mode;

  manager->LoginAction();
  // The token must have arrived before the score is sent.
  EXPECT_TRUE(world.PumpUntil([&] { return !manager->token.empty(); })) << game.player;
  manager->SendFinishedGame(game.height, game.count);
  // Waits for both the requests and the routines behind them to end, so the game is dealt with
  // before its rank is asked for.
  EXPECT_TRUE(world.PumpUntil([&] { return http.InFlight() == 0 && manager->RunningRoutineCount() == 0; }));
  manager->GetDailyRank(-1, -1, world.Sink());
  EXPECT_TRUE(world.PumpUntil([&] { return !world.Sink()->received.empty(); })) << game.player;
  http.Shutdown(0);
  // A failed expectation does not end the function, so an empty list has to be handled before
  // back() is called.
  return world.Sink()->received.empty() ? ScoreDailyRank{} : world.Sink()->received.back();
}

TEST(ScoreServerEndToEndTest, GamesReachTheServerAndComeBackAsDailyRanks) {
  char pattern[] = "/tmp/critter-e2e-XXXXXX";
  // mkdtemp fills in the X's in place, so the path can be taken from pattern only after this call.
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  {
    // Lives in an inner scope so the database is closed before its directory is removed.
    RealServer server((dir / "scores.db").string());
    struct Expect {
      Game game;
      ScoreDailyRank rank;  // as seen right after that game
    };
    // A rank is the number of better players and a total the number of others. C has the greatest
    // height, so 0, but the smallest count behind 12 and 4, so 2, with two others on the board.
    const Expect steps[] = {
        {{"A", GroundMode::Normal, 345, 12}, {0, 0, 0, 0}},
        {{"B", GroundMode::Normal, 120, 4}, {1, 1, 1, 1}},
        {{"C", GroundMode::Normal, 500, 3}, {2, 2, 0, 2}},
        // The small ground keeps a board of its own.
        {{"D", GroundMode::Small, 50, 3}, {0, 0, 0, 0}},
    };
    for (const Expect& step : steps) {
      SCOPED_TRACE(step.game.player);
      EXPECT_EQ(PlayAndAsk(server.Url(), step.game), step.rank);
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
