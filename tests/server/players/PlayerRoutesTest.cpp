/*
 * Drives the player service's HTTP routes from login to the public web page, with the whole suite
 * repeated for three store setups. Most tests log players in through the client, post values and
 * read the boards back, then look into the store directly to see what was or was not kept.
 * Operator actions such as bans are written straight to the store, and the clock is moved with
 * SetTime to cross ticket, day and month limits. Two tests also build a second PlayerService on
 * the same store to stand for a restart.
 */
#include <gtest/gtest.h>

#include "server/LocalServices.h"
#include "server/players/PlayerClient.h"
#include "server/players/PlayerFieldRules.h"

using namespace server_test;
using Rows = std::vector<std::pair<std::string, int>>;

namespace {

// Every route test runs against each store the player service can use.
class PlayerRoutes : public ::testing::TestWithParam<StoreKind> {
 protected:
  // The order of these three members matters: the server reference comes from the site and the
  // client needs the server's port, and members are initialized in the order they are declared.
  StoreSite site{GetParam()};
  LocalServer& server = site.server();
  PlayerClient client{server.port()};

  // Counts in the store itself, so a player created by a request that was answered with an error
  // would still be noticed.
  std::size_t PlayerCount() {
    std::size_t count = 0;
    server.playerStore().ForEachPlayer([&](const critter_server::PlayerRecord&) { ++count; });
    return count;
  }
  // Turns the public player id into the store's own row id, which the statistics and user data
  // calls take. The lookup is dereferenced unchecked, so the player must exist.
  std::int64_t RowOf(const LoggedIn& player) { return server.playerStore().FindPlayer(player.playerId)->id; }
  // A named player with values on the normal-ground height boards.
  LoggedIn Seeded(const std::string& name, int height) {
    // The custom id is derived from the name, so different names give different accounts, while
    // seeding a name twice would log in to the same one.
    LoggedIn player = LogInNew(client, "id-" + name);
    EXPECT_EQ(SetName(client, player, name).status, 200);
    EXPECT_EQ(PostStats(client, player, {{"TowerHeight_All", height}, {"TowerHeight_Month", height}}).status, 200);
    return player;
  }
  // The extra text is appended as it is and must start with "&", as in "&start=9&max=5".
  Reply Top(const LoggedIn& as, const std::string& statistic = "TowerHeight_All", const std::string& extra = "") {
    return client.Get("/player/leaderboard?statistic=" + statistic + extra, as.auth);
  }
  Reply Around(const LoggedIn& as, const std::string& statistic = "TowerHeight_All", const std::string& extra = "") {
    return client.Get("/player/leaderboard/around?statistic=" + statistic + extra, as.auth);
  }
};

}  // namespace

// Logs in twice with one identifier and expects one player but two different tickets, then checks
// that refused logins add nobody and that secrets do not reach the stored bytes.
TEST_P(PlayerRoutes, LoginCreatesOnceThenFindsTheSamePlayer) {
  const Reply first = client.Login("Zq8cUu3LrT0aVb7nWx1k");
  ASSERT_EQ(first.status, 200) << first.body;
  const auto created = JsonOf(first);
  EXPECT_TRUE(created["newlyCreated"].get<bool>());
  const std::string playerId = created["playerId"];
  EXPECT_TRUE(critter_server::PlayerFieldRules::IsPlayerId(playerId)) << playerId;
  EXPECT_EQ(created["sessionTicket"].get<std::string>().size(), 64u);

  // With createAccount false the login can only find a player, so success here proves that the
  // first login was stored.
  const auto again = JsonOf(client.Login("Zq8cUu3LrT0aVb7nWx1k", false));
  EXPECT_FALSE(again["newlyCreated"].get<bool>());
  EXPECT_EQ(again["playerId"], playerId);
  EXPECT_NE(again["sessionTicket"], created["sessionTicket"]);
  // Both tickets work: a second device or a lost answer does not log the first one out.
  for (const auto& ticket : {created["sessionTicket"], again["sessionTicket"]}) {
    EXPECT_EQ(client.Get("/player/title-data", "Ticket " + ticket.get<std::string>()).status, 200);
  }

  // An unknown identifier without permission to create is 404, while a wrong title is 400 even for
  // an identifier that exists.
  EXPECT_EQ(client.Login("never-seen", false).status, 404);
  EXPECT_EQ(client.Login("Zq8cUu3LrT0aVb7nWx1k", true, "some-other-title").status, 400);
  EXPECT_EQ(PlayerCount(), 1u);

  // The identifier is the player's only credential and the ticket a live one: neither is
  // stored in the clear.
  const std::string bytes = site.StoredBytes();
  EXPECT_EQ(bytes.find("Zq8cUu3LrT0aVb7nWx1k"), std::string::npos);
  EXPECT_EQ(bytes.find(created["sessionTicket"].get<std::string>()), std::string::npos);
  // The player id is expected in the bytes. Finding it shows that the dump really holds this
  // player, so the two absences above mean something.
  EXPECT_NE(bytes.find(playerId), std::string::npos);
}

// Sends login bodies the client's Login could not build, hence the raw Post. The bodies range from
// broken JSON to fields that are missing, of the wrong type or outside the allowed text.
TEST_P(PlayerRoutes, MalformedLoginsAreRefusedAndCreateNothing) {
  struct Case {
    const char* what;
    std::string body;
  };
  const Case cases[] = {
      {"not json", R"({"titleId":)"},
      {"not an object", R"(["critterstack-local","abc"])"},
      {"no customId", R"({"titleId":"critterstack-local","createAccount":true})"},
      {"customId a number", R"({"titleId":"critterstack-local","customId":5,"createAccount":true})"},
      {"empty customId", R"({"titleId":"critterstack-local","customId":"","createAccount":true})"},
      {"customId with a space", R"({"titleId":"critterstack-local","customId":"a b","createAccount":true})"},
      {"customId too long", R"({"titleId":"critterstack-local","customId":")" + std::string(101, 'x') + R"(","createAccount":true})"},
      {"createAccount a string", R"({"titleId":"critterstack-local","customId":"abc","createAccount":"true"})"},
      {"no titleId", R"({"customId":"abc","createAccount":true})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reply reply = client.Post("/player/login", c.body);
    EXPECT_EQ(reply.status, 400);
    // JsonOf gives an empty object for a body that is not JSON, so this also fails when the error
    // comes back as plain text.
    EXPECT_TRUE(JsonOf(reply).contains("error")) << reply.body;
  }
  // Checked once after the loop: a single player created by one of the cases would make the count
  // nonzero.
  EXPECT_EQ(PlayerCount(), 0u);
}

// Tries six player routes with six bad authorizations, then lets a good ticket run out. The POST
// bodies are well formed, so a missing ticket check would leave a stored value or name behind for
// the last two checks to find.
TEST_P(PlayerRoutes, EveryPlayerRouteWantsALiveTicket) {
  const LoggedIn player = LogInNew(client, "ticket-holder");
  const std::string ticket = player.auth.substr(std::string("Ticket ").size());
  struct Route {
    const char* method;
    const char* path;
    std::string body;
  };
  const Route routes[] = {
      {"GET", "/player/title-data", ""},
      {"GET", "/player/user-data", ""},
      {"POST", "/player/statistics", StatisticsBody({{"TowerHeight_All", 500}})},
      {"POST", "/player/display-name", R"({"displayName":"Thief"})"},
      {"GET", "/player/leaderboard?statistic=TowerHeight_All", ""},
      {"GET", "/player/leaderboard/around?statistic=TowerHeight_All", ""},
  };
  // In order: no header at all, the scheme without a ticket, a ticket of the right length that was
  // never issued, a real one with a character added, a real one under another scheme, and the
  // scheme in lower case.
  const std::string refused[] = {"", "Ticket ", "Ticket " + std::string(64, 'a'), "Ticket " + ticket + "0",
                                 "Token " + ticket, "ticket " + ticket};
  for (const Route& route : routes) {
    for (const std::string& auth : refused) {
      SCOPED_TRACE(std::string(route.method) + " " + route.path + " with '" + auth + "'");
      // The method is wrapped in a std::string because comparing two character pointers would
      // compare addresses, not text.
      const Reply reply = std::string(route.method) == "GET" ? client.Get(route.path, auth)
                                                             : client.Post(route.path, route.body, auth);
      EXPECT_EQ(reply.status, 401);
    }
  }
  // Tickets lapse after their lifetime (24 hours by default).
  server.SetTime(kNoon + 24 * 3600);
  // The limit is inclusive: 86400 seconds after noon the ticket still works, and one second later
  // it is refused.
  EXPECT_EQ(client.Get("/player/title-data", player.auth).status, 200);
  server.SetTime(kNoon + 24 * 3600 + 1);
  EXPECT_EQ(client.Get("/player/title-data", player.auth).status, 401);
  // The refused posts above carried a height of 500 and the name "Thief"; neither may have reached
  // this player.
  EXPECT_TRUE(server.playerStore().StatisticsOf(RowOf(player)).empty());
  EXPECT_EQ(server.playerStore().FindPlayer(player.playerId)->displayName, "");
}

// Values written to the store while the server runs must show in the next answer. Title data is
// shared and comes as plain strings, while user data belongs to one player and wraps each value in
// an object, so the two readers must see different answers.
TEST_P(PlayerRoutes, TitleAndUserDataAsTheOperatorSetThem) {
  const LoggedIn player = LogInNew(client, "reader");
  const LoggedIn other = LogInNew(client, "other-reader");
  EXPECT_EQ(JsonOf(client.Get("/player/title-data", player.auth)), nlohmann::json::parse(R"({"data":{}})"));
  EXPECT_EQ(JsonOf(client.Get("/player/user-data", player.auth)), nlohmann::json::parse(R"({"data":{}})"));

  server.playerStore().SetTitleData("require_version_android", "1.5");
  server.playerStore().SetTitleData("stop_dailyrank", "True");
  server.playerStore().SetUserData(RowOf(player), "name_ban", "true");
  server.playerStore().SetUserData(RowOf(other), "leaderboard_ban", "false");

  EXPECT_EQ(JsonOf(client.Get("/player/title-data", player.auth)),
            nlohmann::json::parse(R"({"data":{"require_version_android":"1.5","stop_dailyrank":"True"}})"));
  EXPECT_EQ(JsonOf(client.Get("/player/user-data", player.auth)),
            nlohmann::json::parse(R"({"data":{"name_ban":{"value":"true"}}})"));
  EXPECT_EQ(JsonOf(client.Get("/player/user-data", other.auth)),
            nlohmann::json::parse(R"({"data":{"leaderboard_ban":{"value":"false"}}})"));
}

// Follows one player across the change of month. The all-time board keeps 900 throughout, while
// the monthly one goes from 900 to empty to 300.
TEST_P(PlayerRoutes, StatisticsKeepTheHighestAndAMonthlyBoardStartsOverAtTheUtcMonth) {
  constexpr std::int64_t kLastSecondOfMay = 1717199999;  // 2024-05-31 23:59:59 UTC
  server.SetTime(kLastSecondOfMay);
  const LoggedIn player = Seeded("Mayfly", 900);
  // A post of 400 is accepted with 200 although it is below the stored 900; it simply does not
  // change the board.
  ASSERT_EQ(PostStats(client, player, {{"TowerHeight_All", 400}, {"TowerHeight_Month", 400}}).status, 200);
  EXPECT_EQ(NamesAndValues(Top(player, "TowerHeight_Month")), (Rows{{"Mayfly", 900}}));

  // One second later is 2024-06-01 00:00:00 UTC. Nothing is posted in between, so the clock alone
  // must empty the monthly board.
  server.SetTime(kLastSecondOfMay + 1);
  EXPECT_EQ(NamesAndValues(Top(player, "TowerHeight_Month")), Rows{});
  EXPECT_EQ(NamesAndValues(Top(player, "TowerHeight_All")), (Rows{{"Mayfly", 900}}));
  // The same 300 is the first value of June on the monthly board, but lower than the 900 already
  // on the all-time board.
  ASSERT_EQ(PostStats(client, player, {{"TowerHeight_All", 300}, {"TowerHeight_Month", 300}}).status, 200);
  EXPECT_EQ(NamesAndValues(Top(player, "TowerHeight_Month")), (Rows{{"Mayfly", 300}}));
  EXPECT_EQ(NamesAndValues(Top(player, "TowerHeight_All")), (Rows{{"Mayfly", 900}}));

  // May's value is history, kept in the store; a server started in June rebuilds June.
  const auto stored = server.playerStore().StatisticsOf(RowOf(player));
  // Three rows: the all-time value, the monthly value for May and the monthly value for June.
  EXPECT_EQ(stored.size(), 3u);
  // A second service on the same store has to build its index from the stored rows. It gets a
  // clock in June, so it must pick June's 300 over May's higher 900.
  critter_server::PlayerService restarted(server_test::TestConfig(), server.playerStore(), server.store(),
                                          [] { return kLastSecondOfMay + 1; });
  // The first argument selects the board: 1 is the monthly height here and 0 the all-time height,
  // as the expected values show.
  EXPECT_EQ(restarted.Index().Top(1, 0, 10).at(0).value, 300);
  EXPECT_EQ(restarted.Index().Top(0, 0, 10).at(0).value, 900);
}

// A post is taken whole or not at all. The cases cover broken JSON, wrong shapes, unknown names
// and values that are not 32-bit integers.
TEST_P(PlayerRoutes, MalformedStatisticPostsStoreNothing) {
  const LoggedIn player = LogInNew(client, "poster");
  struct Case {
    const char* what;
    std::string body;
  };
  // Placed before a bad entry in two cases. If entries were stored as they were read, this 5 would
  // remain and the check after the loop would find it.
  const std::string good = R"({"name":"TowerHeight_All","value":5})";
  const Case cases[] = {
      {"not json", R"({"statistics":[)"},
      {"no list", R"({"stats":[]})"},
      {"empty list", R"({"statistics":[]})"},
      {"list of numbers", R"({"statistics":[5]})"},
      {"unknown name after a good one", R"({"statistics":[)" + good + R"(,{"name":"TowerWidth_All","value":5}]})"},
      {"name differs in case", R"({"statistics":[{"name":"towerheight_all","value":5}]})"},
      {"value as text", R"({"statistics":[{"name":"TowerCount_All","value":"5"}]})"},
      {"value with a fraction", R"({"statistics":[)" + good + R"(,{"name":"TowerCount_All","value":5.5}]})"},
      {"value past INT32_MAX", R"({"statistics":[{"name":"TowerCount_All","value":2147483648}]})"},
      {"value below INT32_MIN", R"({"statistics":[{"name":"TowerCount_All","value":-2147483649}]})"},
      {"huge value", R"({"statistics":[{"name":"TowerCount_All","value":18446744073709551615}]})"},
      {"no value", R"({"statistics":[{"name":"TowerCount_All"}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reply reply = client.Post("/player/statistics", c.body, player.auth);
    EXPECT_EQ(reply.status, 400);
    EXPECT_TRUE(JsonOf(reply).contains("error")) << reply.body;
  }
  // One check covers all cases, since they use the same player and none of them may leave a row.
  EXPECT_TRUE(server.playerStore().StatisticsOf(RowOf(player)).empty());
  EXPECT_EQ(NamesAndValues(Top(player)), Rows{});

  // The 32-bit limits themselves are values.
  ASSERT_EQ(PostStats(client, player, {{"TowerCount_All", 2147483647}, {"TowerCount_Month", -2147483648LL}}).status, 200);
  EXPECT_EQ(JsonOf(Top(player, "TowerCount_All"))["entries"][0]["value"], 2147483647);
  // The lowest 32-bit value is listed like any other, so it cannot double as a marker for "no
  // value".
  EXPECT_EQ(JsonOf(Top(player, "TowerCount_Month"))["entries"][0]["value"], -2147483648LL);
}

// Sends names at and around the length limits and with control characters. Length counts
// characters, not bytes: 3 to 25 pass, so 25 emoji (100 bytes) are accepted while two kana (6
// bytes) are refused.
TEST_P(PlayerRoutes, DisplayNamesAreCheckedAndARejectedNameKeepsTheOld) {
  const LoggedIn player = Seeded("Kuma", 120);
  struct Case {
    const char* what;
    std::string name;
    bool accepted;
  };
  // The two markup cases differ in length, not in kind: the accepted one has 21 characters and the
  // refused one 28. Trailing spaces count too, which is why "ab" fails but passes with three
  // spaces after it.
  const Case cases[] = {
      {"three letters", "abc", true},
      {"two letters padded by the game", "ab   ", true},
      {"three kana (nine bytes)", "くまさ", true},
      {"25 emoji", [] { std::string s; for (int i = 0; i < 25; ++i) s += "\xF0\x9F\x90\xBB"; return s; }(), true},
      {"markup is just text", "<svg onload=alert(1)>", true},
      {"28 characters of markup", "<img src=x onerror=alert(1)>", false},
      {"two letters", "ab", false},
      {"two kana (six bytes)", "くま", false},
      {"26 letters", std::string(26, 'n'), false},
      {"a tab", "Ku\tma", false},
      {"a newline", "Kuma\n", false},
      {"DEL", "Ku\x7Fma", false},
      {"a C1 control (U+0085)", "Ku\xC2\x85ma", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reply reply = SetName(client, player, c.name);
    if (c.accepted) {
      EXPECT_EQ(reply.status, 200);
      // The answer repeats the name exactly, so padding is neither trimmed nor collapsed.
      EXPECT_EQ(JsonOf(reply)["displayName"], c.name);
    } else {
      EXPECT_EQ(reply.status, 400);
      // The stored name is that of the last accepted case, so this only shows that the refused one
      // did not replace it. The check with "Shiro" below pins the exact name.
      EXPECT_NE(server.playerStore().FindPlayer(player.playerId)->displayName, c.name);
    }
  }
  // A name of the wrong type and a body without the expected field are both refused like a bad
  // name.
  EXPECT_EQ(client.Post("/player/display-name", R"({"displayName":5})", player.auth).status, 400);
  EXPECT_EQ(client.Post("/player/display-name", R"({"name":"Kuma"})", player.auth).status, 400);

  ASSERT_EQ(SetName(client, player, "Shiro").status, 200);
  ASSERT_EQ(SetName(client, player, "x").status, 400);
  // The height posted under "Kuma" is still there under the new name, so values belong to the
  // player and not to the name.
  EXPECT_EQ(NamesAndValues(Top(player)), (Rows{{"Shiro", 120}}));
  EXPECT_EQ(server.playerStore().FindPlayer(player.playerId)->displayName, "Shiro");
}

// Builds a board of eleven rows with one tie and checks whole listings, paging and the window
// around a player. Final positions are pl0 to pl4 at 0 to 4, late60 at 5, and pl5 to pl9 at 6 to
// 10.
TEST_P(PlayerRoutes, TopAndAroundListingsWithTiesInTheOrderReached) {
  // Values 100, 90, ..., 10 for pl0..pl9; "late60" ties pl4 at 60 but reached it later.
  std::vector<LoggedIn> players;
  // The order of the posts matters: pl4 reaches 60 in this loop, before late60 does below.
  for (int i = 0; i < 10; ++i) players.push_back(Seeded("pl" + std::to_string(i), 100 - 10 * i));
  const LoggedIn late = Seeded("late60", 60);
  // Posting the same value again does not move pl4 behind the later player.
  ASSERT_EQ(PostStats(client, players[4], {{"TowerHeight_All", 60}}).status, 200);

  const auto top = JsonOf(Top(players[0]));
  ASSERT_EQ(top["entries"].size(), 11u);
  EXPECT_EQ(top["statistic"], "TowerHeight_All");
  // Positions count from 0 and are not shared, so the two players at 60 stand at 4 and 5.
  for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(top["entries"][i]["position"], i);
  EXPECT_EQ(top["entries"][4]["displayName"], "pl4");
  EXPECT_EQ(top["entries"][5]["displayName"], "late60");
  EXPECT_EQ(top["entries"][0]["playerId"], players[0].playerId);

  // Rows 9 and 10 are all that is left from start 9, so asking for five gives two.
  EXPECT_EQ(NamesAndValues(Top(players[0], "TowerHeight_All", "&start=9&max=5")), (Rows{{"pl8", 20}, {"pl9", 10}}));
  // A start just past the last row is a valid question with an empty answer, not an error.
  EXPECT_EQ(NamesAndValues(Top(players[0], "TowerHeight_All", "&start=11")), Rows{});

  struct AroundCase {
    const LoggedIn* who;
    int max;
    int firstPosition;
    std::size_t rows;
  };
  // The window starts (max - 1) / 2 rows above the player, rounded down, and is then shifted to
  // stay on the board. For pl5 at position 6, max 5 starts at 6 - 2 = 4 and max 4 at 6 - 1 = 5.
  // For pl9 at position 10, max 5 would start at 8 but is moved up to 6 to fill five rows.
  const AroundCase cases[] = {
      {&players[5], 5, 4, 5},  // position 6 in the middle: 4..8
      {&players[5], 4, 5, 4},  // even count: one above, two below
      {&players[0], 5, 0, 5},  // the leader: as central as the top allows
      {&players[9], 5, 6, 5},  // the last: as central as the bottom allows
      {&players[5], 13, 0, 11},  // the whole board is shorter than asked
  };
  for (const AroundCase& c : cases) {
    SCOPED_TRACE(c.who->playerId + " max " + std::to_string(c.max));
    const auto rows = JsonOf(Around(*c.who, "TowerHeight_All", "&max=" + std::to_string(c.max)))["entries"];
    // Must stop the test on a mismatch, because the next line reads the first row.
    ASSERT_EQ(rows.size(), c.rows);
    EXPECT_EQ(rows[0]["position"], c.firstPosition);
    bool found = false;
    for (const auto& row : rows) found = found || row["playerId"] == c.who->playerId;
    EXPECT_TRUE(found);
  }
  // A player with no value sees the end of the board, where they would come in.
  const LoggedIn newcomer = LogInNew(client, "newcomer");
  EXPECT_EQ(NamesAndValues(Around(newcomer, "TowerHeight_All", "&max=2")), (Rows{{"pl8", 20}, {"pl9", 10}}));
  EXPECT_EQ(NamesAndValues(Around(newcomer, "TowerCount_All")), Rows{});
  // Row 10 is still pl9, so logging in and looking around did not put the newcomer on the board.
  EXPECT_EQ(JsonOf(Top(newcomer))["entries"][10]["displayName"], "pl9");
  (void)late;
}

// Queries outside the limits are refused, not clamped. The full listing takes a max from 1 to 100
// and the one around a player from 1 to 13, each tested at the limit and one past it.
TEST_P(PlayerRoutes, ListingQueriesOutOfRangeAreRefused) {
  const LoggedIn player = Seeded("Kuma", 120);
  // The last query gives max twice; both values are valid alone, but the repetition is refused.
  const char* const refusedTop[] = {"", "?statistic=Nope", "?statistic=TowerHeight_All&max=101",
                                    "?statistic=TowerHeight_All&max=0", "?statistic=TowerHeight_All&start=-1",
                                    "?statistic=TowerHeight_All&start=x", "?statistic=TowerHeight_All&max=5&max=6"};
  for (const char* query : refusedTop) {
    SCOPED_TRACE(query);
    EXPECT_EQ(client.Get(std::string("/player/leaderboard") + query, player.auth).status, 400);
  }
  EXPECT_EQ(Around(player, "TowerHeight_All", "&max=14").status, 400);
  EXPECT_EQ(Around(player, "TowerHeight_All", "&max=0").status, 400);
  EXPECT_EQ(Top(player, "TowerHeight_All", "&max=100").status, 200);
  EXPECT_EQ(Around(player, "TowerHeight_All", "&max=13").status, 200);
}

// Sets and lifts a ban while the server runs. Hiding must reach the player listings, the listing
// around a player and the public board, without losing any of the banned player's values.
TEST_P(PlayerRoutes, ABannedPlayerIsHiddenFromEveryBoardUntilTheBanIsLifted) {
  const LoggedIn kuma = Seeded("Kuma", 300);
  const LoggedIn cheat = Seeded("Cheat", 99999);
  ASSERT_EQ(PostStats(client, cheat, {{"TowerCount_All", 77}}).status, 200);
  const Rows everyone{{"Cheat", 99999}, {"Kuma", 300}};
  const Rows honest{{"Kuma", 300}};
  EXPECT_EQ(NamesAndValues(Top(kuma)), everyone);

  // Written as the operator's command does, straight into the store.
  server.playerStore().SetUserData(RowOf(cheat), "leaderboard_ban", "True");  // only "true" bans
  EXPECT_EQ(NamesAndValues(Top(kuma)), everyone);
  server.playerStore().SetUserData(RowOf(cheat), "leaderboard_ban", "true");
  // Nothing tells the server about the change except the store itself, yet the very next listing
  // must leave the player out.
  EXPECT_EQ(NamesAndValues(Top(kuma)), honest);
  EXPECT_EQ(NamesAndValues(Top(kuma, "TowerHeight_Month")), honest);
  EXPECT_EQ(NamesAndValues(Top(kuma, "TowerCount_All")), Rows{});
  // The banned player is asking here, and does not see their own row either.
  EXPECT_EQ(NamesAndValues(Around(cheat)), honest);
  EXPECT_EQ(NamesAndValues(client.Get("/leaderboards/TowerHeight_All")), honest);
  // Further posts are kept but stay hidden, also after a restart.
  ASSERT_EQ(PostStats(client, cheat, {{"TowerHeight_All", 100000}}).status, 200);
  EXPECT_EQ(NamesAndValues(Top(kuma)), honest);
  critter_server::PlayerService restarted(server_test::TestConfig(), server.playerStore(), server.store(),
                                          [] { return kNoon; });
  // Two players have rows on board 0 in the store, but a service starting up must count just Kuma.
  EXPECT_EQ(restarted.Index().PlayersOn(0), 1u);

  ASSERT_TRUE(server.playerStore().DeleteUserData(RowOf(cheat), "leaderboard_ban"));
  // The value is 100000, not 99999: the post made during the ban was kept and appears once the ban
  // is gone.
  EXPECT_EQ(NamesAndValues(Top(kuma)), (Rows{{"Cheat", 100000}, {"Kuma", 300}}));
  EXPECT_EQ(NamesAndValues(Top(kuma, "TowerCount_All")), (Rows{{"Cheat", 77}}));
}

// The public boards need no ticket, so they may show names and values but no ids.
TEST_P(PlayerRoutes, PublicBoardsShowNoPlayerIds) {
  Seeded("Kuma", 300);
  Seeded("Neko", 500);
  const Reply board = client.Get("/leaderboards/TowerHeight_Month?top=1");
  ASSERT_EQ(board.status, 200);
  // Comparing the whole document makes the test fail on any extra field, such as a playerId.
  EXPECT_EQ(JsonOf(board), nlohmann::json::parse(
                               R"({"statistic":"TowerHeight_Month","entries":[{"position":0,"displayName":"Neko","value":500}]})"));
  EXPECT_EQ(NamesAndValues(client.Get("/leaderboards/TowerHeight_All")), (Rows{{"Neko", 500}, {"Kuma", 300}}));
  // An unknown statistic is 404 here because it is part of the path; in the player listing it is a
  // query parameter and gives 400.
  EXPECT_EQ(client.Get("/leaderboards/TowerWidth_All").status, 404);
  for (const char* query : {"?top=0", "?top=101", "?top=ten"}) {
    EXPECT_EQ(client.Get(std::string("/leaderboards/TowerHeight_All") + query).status, 400) << query;
  }
}

// These boards are filled by game score submissions instead of posted statistics. They rank the
// day's best height or count for one mode, and equal values share a position, unlike on the
// statistic boards.
TEST_P(PlayerRoutes, TodaysDailyBestsPerModeShareThePlaceOnTies) {
  GameClient game(server.port());
  const struct {
    const char* name;
    int height;
    int count;
  } scores[] = {{"alpha", 300, 4}, {"bravo", 500, 3}, {"charlie", 300, 9}};
  for (const auto& s : scores) {
    const std::string zoid = std::string("zoid") + s.name;
    const std::string token = MakeAccount(game, s.name + std::string("1"), zoid);
    // One submission carries both height and count, so each player appears on both boards.
    ASSERT_EQ(game.Submit(token, "normal", zoid, EncryptRecord(ScoreRecordJson(s.height, s.count, s.name))).status, 200);
  }
  const auto heights = JsonOf(client.Get("/dailybests/normal/height"));
  EXPECT_EQ(heights["day"], "2024-05-01");
  EXPECT_EQ(heights["mode"], "normal");
  ASSERT_EQ(heights["entries"].size(), 3u);
  EXPECT_EQ(heights["entries"][0], nlohmann::json::parse(R"({"position":0,"displayName":"bravo","value":500})"));
  // alpha and charlie both have 300 and share position 1 behind bravo. Only the positions are
  // checked, not which of the two comes first.
  EXPECT_EQ(heights["entries"][1]["position"], 1);
  EXPECT_EQ(heights["entries"][2]["position"], 1);
  // By count the order is charlie 9, alpha 4, bravo 3, and top=2 cuts bravo off.
  EXPECT_EQ(NamesAndValues(client.Get("/dailybests/normal/count?top=2")), (Rows{{"charlie", 9}, {"alpha", 4}}));
  EXPECT_EQ(NamesAndValues(client.Get("/dailybests/small/height")), Rows{});
  // A day later no scores have been submitted, so the board is empty although yesterday's are
  // stored.
  server.SetTime(kNoon + 86400);
  EXPECT_EQ(NamesAndValues(client.Get("/dailybests/normal/height")), Rows{});

  // As on the public boards, a bad path part gives 404 and a bad query value 400.
  EXPECT_EQ(client.Get("/dailybests/huge/height").status, 404);
  EXPECT_EQ(client.Get("/dailybests/normal/width").status, 404);
  EXPECT_EQ(client.Get("/dailybests/normal/height?top=0").status, 400);
}

// Requested without a ticket, as a browser would.
TEST_P(PlayerRoutes, TheRootServesTheLeaderboardPage) {
  const Reply page = client.Get("/");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<!DOCTYPE html>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Stores, PlayerRoutes, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres, StoreKind::PostgresWithRedis),
                         [](const auto& info) { return StoreKindName(info.param); });
