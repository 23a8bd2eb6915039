/*
 * Runs admin commands in-process against a store that a live server is using, then checks both
 * sides: the command's exit status and output, and what the server answers over HTTP or holds in
 * its store. The expected statuses follow one scheme: 0 for done, 1 for a well-formed command
 * whose target is not there, 2 for a malformed one. The last test goes through the built binary
 * and a shell instead.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "server/LocalServices.h"
#include "server/players/AdminCommand.h"
#include "server/players/PlayerClient.h"

using namespace server_test;

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// The command against each store, while a server runs on it.
class AdminCommandTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  TempDir dir;
  // Members are initialised in declaration order: the server belongs to the site and the client
  // needs the server's port, so these three must stay in this order.
  StoreSite site{GetParam()};
  LocalServer& server = site.server();
  PlayerClient client{server.port()};

  Outcome Admin(std::vector<std::string> words) {
    words.insert(words.begin(), {"--db", site.DbArgument()});
    std::ostringstream out, err;
    const int status = critter_server::AdminCommand::Run(words, out, err);
    return Outcome{status, out.str(), err.str()};
  }
};

}  // namespace

TEST_P(AdminCommandTest, SetsListsAndDeletesTitleData) {
  EXPECT_EQ(Admin({"title-data", "set", "require_version_android", "1.5"}).status, 0);
  EXPECT_EQ(Admin({"title-data", "set", "stop_dailyrank", "false"}).status, 0);
  EXPECT_EQ(Admin({"title-data", "set", "stop_dailyrank", "true"}).status, 0);
  const Outcome list = Admin({"title-data", "list"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(nlohmann::json::parse(list.out),
            nlohmann::json::parse(R"({"require_version_android":"1.5","stop_dailyrank":"true"})"));

  const LoggedIn player = LogInNew(client, "reader");
  EXPECT_EQ(JsonOf(client.Get("/player/title-data", player.auth))["data"]["stop_dailyrank"], "true");
  EXPECT_EQ(Admin({"title-data", "delete", "stop_dailyrank"}).status, 0);
  // The key went with the first delete, so the same command now has no target and ends with 1.
  EXPECT_EQ(Admin({"title-data", "delete", "stop_dailyrank"}).status, 1);
  EXPECT_FALSE(JsonOf(client.Get("/player/title-data", player.auth))["data"].contains("stop_dailyrank"));
}

TEST_P(AdminCommandTest, BansAPlayerThatARunningServerThenHides) {
  const LoggedIn cheat = LogInNew(client, "cheat");
  ASSERT_EQ(SetName(client, cheat, "Cheat").status, 200);
  ASSERT_EQ(PostStats(client, cheat, {{"TowerCount_All", 4000}}).status, 200);
  // One row before the ban shows that the empty board further down comes from the ban and not from
  // a lost post.
  ASSERT_EQ(NamesAndValues(client.Get("/leaderboards/TowerCount_All")).size(), 1u);

  EXPECT_EQ(Admin({"user-data", "set", cheat.playerId, "leaderboard_ban", "true"}).status, 0);
  EXPECT_TRUE(NamesAndValues(client.Get("/leaderboards/TowerCount_All")).empty());
  EXPECT_EQ(JsonOf(client.Get("/player/user-data", cheat.auth)),
            nlohmann::json::parse(R"({"data":{"leaderboard_ban":{"value":"true"}}})"));
  const Outcome list = Admin({"user-data", "list", cheat.playerId});
  EXPECT_EQ(nlohmann::json::parse(list.out), nlohmann::json::parse(R"({"leaderboard_ban":"true"})"));

  // Deleting the key lifts the ban, and the row returns without a new post: the ban hid the score
  // and did not erase it.
  EXPECT_EQ(Admin({"user-data", "delete", cheat.playerId, "leaderboard_ban"}).status, 0);
  EXPECT_EQ(NamesAndValues(client.Get("/leaderboards/TowerCount_All")).size(), 1u);
}

TEST_P(AdminCommandTest, RefusesMistakesWithoutWriting) {
  const LoggedIn player = LogInNew(client, "someone");
  struct Case {
    std::vector<std::string> words;
    int status;
  };
  // The bytes \xFF\xFE are not valid UTF-8. The id of 16 hex digits is well formed, so it gets as
  // far as the lookup and ends with 1, while not-an-id ends with 2. The k;DROP row uses a real
  // player so that only its key can be refused.
  const Case cases[] = {
      {{"title-data"}, 2},
      {{"title-data", "set", "key"}, 2},
      {{"title-data", "set", "bad key", "x"}, 2},
      {{"title-data", "set", "k", "\xFF\xFE"}, 2},
      {{"title-data", "set", "k", std::string(4097, 'v')}, 2},
      {{"user-data", "set", "not-an-id", "k", "v"}, 2},
      {{"user-data", "set", "0123456789abcdef", "k", "v"}, 1},  // no such player
      {{"user-data", "set", player.playerId, "k;DROP", "v"}, 2},
      {{"user-data", "list"}, 2},
      {{"players", "list"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const Outcome outcome = Admin(c.words);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_FALSE(outcome.err.empty());
  }
  std::ostringstream out, err;
  EXPECT_EQ(critter_server::AdminCommand::Run({"title-data", "list"}, out, err), 2);  // no --db
  EXPECT_EQ(critter_server::AdminCommand::Run({"--db", "sqlite:" + (dir.path() / "typo.db").string(), "title-data", "list"},
                                              out, err),
            1);
  // SQLite by default creates a missing file on open, so a mistyped path must fail without leaving
  // an empty database behind.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "typo.db"));
  EXPECT_TRUE(server.playerStore().TitleData().empty());
  EXPECT_TRUE(server.playerStore().UserData(server.playerStore().FindPlayer(player.playerId)->id).empty());
}

TEST_P(AdminCommandTest, TheServerBinaryRunsTheAdminCommand) {
  // The quotes keep the shell from splitting or interpreting the database argument; a single quote
  // inside it would end them early.
  const std::string command = std::string(CRITTER_SERVER_BINARY) + " admin --db '" + site.DbArgument() +
                              "' title-data set require_version_android 2.0 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(server.playerStore().TitleData().at("require_version_android"), "2.0");
  const std::string wrong =
      std::string(CRITTER_SERVER_BINARY) + " admin --db '" + site.DbArgument() + "' nonsense >/dev/null 2>&1";
  // std::system returns a wait status, in which exit code 2 is not the plain number 2, so it has
  // to be unpacked first.
  EXPECT_EQ(WEXITSTATUS(std::system(wrong.c_str())), 2);
}

INSTANTIATE_TEST_SUITE_P(Stores, AdminCommandTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres, StoreKind::PostgresWithRedis),
                         [](const auto& info) { return StoreKindName(info.param); });
