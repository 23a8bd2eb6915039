/*
 * Drives a running score server over HTTP through account creation, login, score submission and
 * the daily rank query, then looks into its store to see what was really kept. The fixture builds
 * a fresh site, server and client for each test, and the whole suite is repeated for three store
 * kinds. A typical test obtains a token by creating an account or logging in, encrypts a score
 * record, submits it with that token and compares status and stored rows. Refusals are checked
 * twice: by status code and by the absence of stored data.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include "LocalServices.h"
#include "ServerTestKit.h"

using namespace server_test;

namespace {

const std::string kName = "aB3dE5gH7jK9mN1pQr";  // 18 letters and digits, like the game's
const std::string kPwd = "Zx9Yw8Vu7Ts6Rq5Po4";
const std::string kZoid = "G7h8J9k0L1m2N3p4";

// Every route test runs against each store the server can use.
class ScoreServerRoutes : public ::testing::TestWithParam<StoreKind> {
 protected:
  // Members are initialised in this order, and each needs the one before it: the server comes from
  // the site, and the client needs the server's port. Reordering them would read an unbuilt
  // object.
  StoreSite site{GetParam()};
  LocalServer& server = site.server();
  GameClient client{server.port()};
};

// Throws on a body that is not JSON, which fails the running test.
nlohmann::json Json(const Reply& reply) { return nlohmann::json::parse(reply.body); }

}  // namespace

TEST_P(ScoreServerRoutes, FirstLaunchCreatesTheAccountAndLaterLoginsGetTokens) {
  const Reply unknown = client.Login(kName, kPwd);
  // A refused login is also a 200; callers have to tell it from success by the body "no auth".
  EXPECT_EQ(unknown.status, 200);
  EXPECT_EQ(unknown.body, "no auth");

  const Reply created = client.CreateUser(kName, kPwd, kZoid, "No name");
  ASSERT_EQ(created.status, 200) << created.body;
  const std::string firstToken = TokenOf(created);
  EXPECT_EQ(firstToken.size(), 64u);
  // The default "missing" separates an absent key from one that is present but empty; the latter
  // is required.
  EXPECT_EQ(Json(created).value("refreshtoken", "missing"), "");

  const Reply login = client.Login(kName, kPwd);
  ASSERT_EQ(login.status, 200);
  const std::string secondToken = TokenOf(login);
  EXPECT_EQ(secondToken.size(), 64u);
  // A new login must issue another token without cancelling the first, which the next submission
  // still uses.
  EXPECT_NE(secondToken, firstToken);

  // A game that lost its token mid-run and logged in again still gets its earlier result in.
  EXPECT_EQ(client.Submit(firstToken, "normal", kZoid, EncryptRecord(ScoreRecordJson(120, 3))).status, 200);
  EXPECT_EQ(client.Submit(secondToken, "small", kZoid, EncryptRecord(ScoreRecordJson(80, 2))).status, 200);
  // The checks below depend on order: index 0 has to be the first submission (height 120, count 3)
  // and index 1 the second (height 80, count 2).
  const auto scores = server.store().LoadScoresOf(kZoid);
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[0].height, 120);
  EXPECT_EQ(scores[0].mode, critter_server::ScoreMode::Normal);
  EXPECT_EQ(scores[1].count, 2);
  EXPECT_EQ(scores[1].mode, critter_server::ScoreMode::Small);
  // The day is a count of whole days since 1970-01-01: 19723 up to 2024-01-01, plus 31 + 29 + 31 +
  // 30 = 121 up to May 1, gives 19844.
  EXPECT_EQ(scores[0].day, 19844);  // 2024-05-01 by the server's UTC clock
}

TEST_P(ScoreServerRoutes, LoginRefusals) {
  // The account has to exist, so that the wrong passwords below are tested against a real name.
  ASSERT_EQ(client.CreateUser(kName, kPwd, kZoid, "No name").status, 200);
  // A wrong password, an empty one and an unknown name all get the same text as a login before any
  // account exists, so the reply does not tell which part was wrong.
  EXPECT_EQ(client.Login(kName, kPwd + "x").body, "no auth");
  EXPECT_EQ(client.Login(kName, "").body, "no auth");
  EXPECT_EQ(client.Login("' OR '1'='1", kPwd).body, "no auth");
  // A missing or repeated form field is a malformed request and gets 400, unlike wrong
  // credentials, which get 200 with "no auth".
  EXPECT_EQ(client.PostRaw("/login/login", "name=" + kName, "application/x-www-form-urlencoded").status, 400);
  EXPECT_EQ(client.PostRaw("/login/login", "name=" + kName + "&name=x&pwd=" + kPwd,
                           "application/x-www-form-urlencoded").status, 400);
  EXPECT_EQ(client.Get("/login/login").status, 404);
}

TEST_P(ScoreServerRoutes, CreateUserRefusesBadOrTakenAccounts) {
  // This account supplies the name and zoid that the two 409 cases collide with.
  ASSERT_EQ(client.CreateUser(kName, kPwd, kZoid, "No name").status, 200);
  struct Case {
    const char* what;
    std::string body;
    int status;
  };
  // The 400 cases are about form and the 409 cases about conflicts. "name taken" uses a free zoid
  // and "zoid taken" a free name, so each uniqueness rule is tested alone. The oversized body is
  // 20002 bytes of blanks and "{}", which is valid JSON lacking the fields; getting 413 rather
  // than 400 shows that size is judged before content.
  const Case cases[] = {
      {"not json", "{\"name\":", 400},
      {"not an object", "[1,2]", 400},
      {"missing displayname", R"({"name":"abc123XYZ", "pwd": "password1", "zoid": "zoid2"})", 400},
      {"number as name", R"({"name":5, "pwd": "password1", "zoid": "zoid2", "displayname": "x" })", 400},
      {"name with a quote", R"({"name":"ab'c", "pwd": "password1", "zoid": "zoid2", "displayname": "x" })", 400},
      {"short password", R"({"name":"abc123XYZ", "pwd": "short", "zoid": "zoid2", "displayname": "x" })", 400},
      {"empty zoid", R"({"name":"abc123XYZ", "pwd": "password1", "zoid": "", "displayname": "x" })", 400},
      {"long display name", "{\"name\":\"abc123XYZ\", \"pwd\": \"password1\", \"zoid\": \"zoid2\", "
                            "\"displayname\": \"" + std::string(300, 'n') + "\" }", 400},
      {"name twice", R"({"name":"abc123XYZ", "name":"abc123XYZ", "pwd": "password1", "zoid": "zoid2", "displayname": "x" })", 400},
      {"nested key twice", R"({"name":"abc123XYZ", "pwd": "password1", "zoid": "zoid2", "displayname": "x", "more": {"a":1,"a":2} })", 400},
      {"NUL in display name", R"({"name":"abc123XYZ", "pwd": "password1", "zoid": "zoid2", "displayname": "a\u0000b" })", 400},
      {"line break in display name", R"({"name":"abc123XYZ", "pwd": "password1", "zoid": "zoid2", "displayname": "a\nb" })", 400},
      {"C1 control in display name", R"({"name":"abc123XYZ", "pwd": "password1", "zoid": "zoid2", "displayname": "a\u0085b" })", 400},
      {"DEL in display name", R"({"name":"abc123XYZ", "pwd": "password1", "zoid": "zoid2", "displayname": "a\u007fb" })", 400},
      {"name taken", "{\"name\":\"" + kName + "\", \"pwd\": \"password1\", \"zoid\": \"zoid2\", \"displayname\": \"x\" }", 409},
      {"zoid taken", "{\"name\":\"other1\", \"pwd\": \"password1\", \"zoid\": \"" + kZoid + "\", \"displayname\": \"x\" }", 409},
      {"oversized body", std::string(20000, ' ') + "{}", 413},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(client.PostRaw("/users", c.body, "application/json").status, c.status);
  }
  // A refused request must leave no account behind. "other1" matters most: its name was free and
  // just its zoid was taken, so a half-finished creation would show up here.
  EXPECT_FALSE(server.store().FindAccountByName("abc123XYZ"));
  EXPECT_FALSE(server.store().FindAccountByName("other1"));
}

TEST_P(ScoreServerRoutes, SubmissionNeedsTheTokenOfTheAccountThatOwnsTheZoid) {
  // MakeAccount returns the new account's token, or an empty string as the failure that the
  // assertions below look for.
  const std::string mine = MakeAccount(client, "playerOne", "zoidOne");
  const std::string theirs = MakeAccount(client, "playerTwo", "zoidTwo");
  ASSERT_FALSE(mine.empty());
  ASSERT_FALSE(theirs.empty());
  const auto payload = EncryptRecord(ScoreRecordJson(300, 5));

  // A valid token used for someone else's zoid gets 403; a token that identifies nobody gets 401.
  EXPECT_EQ(client.Submit(theirs, "normal", "zoidOne", payload).status, 403);
  EXPECT_EQ(client.Submit("", "normal", "zoidOne", payload).status, 401);  // "Token " alone
  // Has the length of a real token but was not issued, so the refusal must come from the lookup
  // and not from a length check. The next case adds one character to a real token, which must not
  // match by prefix.
  EXPECT_EQ(client.Submit(std::string(64, 'a'), "normal", "zoidOne", payload).status, 401);
  EXPECT_EQ(client.Submit(mine + "0", "normal", "zoidOne", payload).status, 401);
  // The body "{}" would be malformed on its own; the 401 shows that the Authorization header is
  // judged before the body. The "Bearer" scheme is refused even with a valid token.
  EXPECT_EQ(client.SubmitRaw("Bearer " + mine, "{}").status, 401);
  EXPECT_EQ(client.SubmitRaw("", "{}").status, 401);
  EXPECT_TRUE(server.store().LoadScoresOf("zoidOne").empty());

  // Tokens lapse after their lifetime (30 days by default).
  server.SetTime(kNoon + 31 * 86400);
  EXPECT_EQ(client.Submit(mine, "normal", "zoidOne", payload).status, 401);
  // Moving the clock back makes the same token valid again, so the refusal at 31 days must not
  // have removed it. The single row counted below comes from this submission, as the refused ones
  // stored nothing.
  server.SetTime(kNoon + 29 * 86400);
  EXPECT_EQ(client.Submit(mine, "normal", "zoidOne", payload).status, 200);
  EXPECT_EQ(server.store().LoadScoresOf("zoidOne").size(), 1u);
}

TEST_P(ScoreServerRoutes, MalformedOrImplausibleSubmissionsStoreNothing) {
  const std::string token = MakeAccount(client, "playerOne", "zoidOne");
  const auto good = EncryptRecord(ScoreRecordJson(300, 5));
  // Builds the JSON by hand around quoted strings, so a case can damage one field and keep the
  // others intact.
  const auto body = [](const std::string& iv, const std::string& mode, const std::string& zoid,
                       const std::string& data) {
    return "{\"iv\":" + JsonString(iv) + ",\"mode\":" + JsonString(mode) + ",\"zoid\":" +
           JsonString(zoid) + ",\"data\":" + JsonString(data) + "}";
  };
  // Wraps a record in a correct envelope with its own matching iv. Any refusal is then due to the
  // decrypted record and not to the outer request.
  const auto encrypted = [&](const std::string& record) {
    const auto p = EncryptRecord(record);
    return body(p.ivBase64, "normal", "zoidOne", p.dataBase64);
  };
  // Ten bytes are proper Base64, so this case can fail on the length of the iv but not on its
  // decoding.
  const std::string shortIv = ScorePayloadCipher::EncodeBase64(
      reinterpret_cast<const std::uint8_t*>("0123456789"), 10);
  const auto wrongKey = EncryptRecord(ScoreRecordJson(300, 5), "some other key text");
  struct Case {
    const char* what;
    std::string body;
    int status;
  };
  // The statuses mark three stages: 413 for size, 400 for anything that cannot be read as a proper
  // request or record, 422 for a readable score that breaks a limit. 4294967296 is 2^32 and would
  // turn into a plausible 0 if cut to 32 bits. Twenty Base64 characters decode to 15 bytes, not a
  // whole number of cipher blocks. The NUL case passes length 3, because the string would
  // otherwise end after "a". The height 100001 comes with 4999 animals, so the limit per animal
  // cannot be what refuses it.
  const Case cases[] = {
      {"not json", "{\"iv\":", 400},
      {"not an object", "\"text\"", 400},
      {"missing data", R"({"iv":"AAAA","mode":"normal","zoid":"zoidOne"})", 400},
      {"number as iv", R"({"iv":5,"mode":"normal","zoid":"zoidOne","data":"AAAA"})", 400},
      {"unknown mode", body(good.ivBase64, "huge", "zoidOne", good.dataBase64), 400},
      {"iv not base64", body("****", "normal", "zoidOne", good.dataBase64), 400},
      {"data not base64", body(good.ivBase64, "normal", "zoidOne", "%%%%"), 400},
      {"short iv", body(shortIv, "normal", "zoidOne", good.dataBase64), 400},
      {"partial block", body(good.ivBase64, "normal", "zoidOne", good.dataBase64.substr(0, 20)), 400},
      {"other key", body(wrongKey.ivBase64, "normal", "zoidOne", wrongKey.dataBase64), 400},
      {"record not json", encrypted("heightscore=5"), 400},
      {"record missing count", encrypted(R"({"token":"","datetimenow":"2024-05-01 09:30:00Z","zpid":"","displayname":"a","serveruserid":"","heightscore":5})"), 400},
      {"height as text", encrypted(R"({"token":"","datetimenow":"2024-05-01 09:30:00Z","zpid":"","displayname":"a","serveruserid":"","heightscore":"5","countscore":1})"), 400},
      {"height as float", encrypted(R"({"token":"","datetimenow":"2024-05-01 09:30:00Z","zpid":"","displayname":"a","serveruserid":"","heightscore":5.5,"countscore":1})"), 400},
      {"height beyond int32", encrypted(R"({"token":"","datetimenow":"2024-05-01 09:30:00Z","zpid":"","displayname":"a","serveruserid":"","heightscore":4294967296,"countscore":1})"), 400},
      {"bad time", encrypted(ScoreRecordJson(300, 5, "a", "2024-05-01T09:30:00")), 400},
      {"mode twice", "{\"iv\":" + JsonString(good.ivBase64) + ",\"mode\":\"small\",\"mode\":\"normal\",\"zoid\":\"zoidOne\",\"data\":" + JsonString(good.dataBase64) + "}", 400},
      {"extra field", body(good.ivBase64, "normal", "zoidOne", good.dataBase64).insert(1, "\"extra\":1,"), 400},
      {"record key twice", encrypted(R"({"token":"","datetimenow":"2024-05-01 09:30:00Z","zpid":"","displayname":"a","serveruserid":"","heightscore":5,"heightscore":900,"countscore":1})"), 400},
      {"record extra field", encrypted(R"({"token":"","datetimenow":"2024-05-01 09:30:00Z","zpid":"","displayname":"a","serveruserid":"","heightscore":5,"countscore":1,"cheat":true})"), 400},
      {"NUL in record name", encrypted(ScoreRecordJson(300, 5, std::string("a\0b", 3))), 400},
      {"escape in record name", encrypted(ScoreRecordJson(300, 5, "a\x1b[31mb")), 400},
      {"negative height", encrypted(ScoreRecordJson(-1, 5)), 422},
      {"negative count", encrypted(ScoreRecordJson(10, -1)), 422},
      {"height beyond 1 km", encrypted(ScoreRecordJson(100001, 4999)), 422},
      {"count beyond 5000", encrypted(ScoreRecordJson(1000, 5001)), 422},
      {"too tall for 2 animals", encrypted(ScoreRecordJson(1501, 2)), 422},
      {"oversized body", std::string(17000, ' ') + encrypted(ScoreRecordJson(300, 5)), 413},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The token is valid in each case, so a 401 cannot hide the check that the case is about.
    EXPECT_EQ(client.SubmitRaw("Token " + token, c.body).status, c.status);
  }
  EXPECT_TRUE(server.store().LoadScoresOf("zoidOne").empty());
  // Asks as a zoid without scores, so the total shows what others have stored: nothing.
  const auto rank = Json(client.DailyRank(-1, -1, "normal", "someoneElse"));
  EXPECT_EQ(rank["totalcount_heightscore"], 0);

  // The bounds themselves are accepted.
  EXPECT_EQ(client.SubmitRaw("Token " + token, encrypted(ScoreRecordJson(1500, 2))).status, 200);
  EXPECT_EQ(client.SubmitRaw("Token " + token, encrypted(ScoreRecordJson(0, 0))).status, 200);
}

TEST_P(ScoreServerRoutes, SqlLookingTextIsStoredLiterally) {
  // Holds a single quote, a statement end, an SQL comment mark, a double quote, a backslash and
  // multi-byte characters. It has to survive JSON escaping, encryption and storage unchanged, both
  // as account name text and inside a score record.
  const std::string nasty = "Robert'); DROP TABLE accounts;-- \" \\ 名前";
  ASSERT_EQ(client.CreateUser("bobby1", "password1", "zoidBobby", nasty).status, 200);
  const std::string token = TokenOf(client.Login("bobby1", "password1"));
  ASSERT_FALSE(token.empty());
  ASSERT_EQ(client.Submit(token, "normal", "zoidBobby", EncryptRecord(ScoreRecordJson(10, 1, nasty))).status, 200);

  const auto account = server.store().FindAccountByName("bobby1");
  ASSERT_TRUE(account);
  EXPECT_EQ(account->displayName, nasty);
  const auto scores = server.store().LoadScoresOf("zoidBobby");
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].displayName, nasty);

  // Injection attempts in fields with a fixed alphabet never reach SQL at all.
  EXPECT_EQ(client.Get("/score/dailyrank?height=1&count=1&mode=normal&zoid=x'%20OR%201=1--").status, 400);
  EXPECT_EQ(client.Get("/score/dailyrank?height=1&count=1&mode=normal'--&zoid=abc").status, 400);

  // And the database is intact, read by the database itself.
  if (site.postgres()) {
    // For both PostgreSQL kinds the count is asked of that database, and the return keeps them
    // away from the SQLite file check below. One row is right, as this test creates one account.
    EXPECT_EQ(site.postgres()->QueryNumber(site.databaseName(), "SELECT count(*) FROM accounts"), 1);
    return;
  }
  sqlite3* db = nullptr;
  // Opens the file through the plain SQLite API and read-only, so the result does not depend on
  // the server's own store code.
  ASSERT_EQ(sqlite3_open_v2(site.sqlitePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM accounts", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 1);
  // The statement has to be finalized first; sqlite3_close refuses with SQLITE_BUSY while one is
  // still open.
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_P(ScoreServerRoutes, DailyRankRefusesMalformedQueries) {
  // Each query departs from a good one in a single point. The plus sign is written "%2B" because a
  // bare "+" in a query would be decoded as a blank. 99999999999 does not fit 32 bits, "Normal"
  // tests that modes are case-sensitive, and -2 lies just below the accepted -1.
  const char* queries[] = {
      "/score/dailyrank?height=1&count=1&mode=normal",             // no zoid
      "/score/dailyrank?height=1&count=1&zoid=abc",                // no mode
      "/score/dailyrank?height=x&count=1&mode=normal&zoid=abc",
      "/score/dailyrank?height=1.5&count=1&mode=normal&zoid=abc",
      "/score/dailyrank?height=%2B5&count=1&mode=normal&zoid=abc",  // "+5"
      "/score/dailyrank?height=-2&count=1&mode=normal&zoid=abc",
      "/score/dailyrank?height=99999999999&count=1&mode=normal&zoid=abc",
      "/score/dailyrank?height=1&count=1&mode=Normal&zoid=abc",
      "/score/dailyrank?height=1&height=2&count=1&mode=normal&zoid=abc",
  };
  for (const char* query : queries) {
    SCOPED_TRACE(query);
    EXPECT_EQ(client.Get(query).status, 400);
  }
  // The same value -1 for height and count is accepted, and with an empty store all four numbers
  // are 0. The body is compared as text, so key order and the lack of blanks are part of the
  // contract.
  const Reply ok = client.DailyRank(-1, -1, "small", "abc");
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body,
            R"({"totalcount_heightscore":0,"totalcount_countscore":0,"heightuserrank":0,"countuserrank":0})");
  // The server must still answer after the run of bad queries.
  EXPECT_EQ(client.Get("/healthz").status, 200);
}

// Test names end in the text from StoreKindName, which has to be unique for each kind and made of
// letters, digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Stores, ScoreServerRoutes,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres, StoreKind::PostgresWithRedis),
                         [](const auto& info) { return StoreKindName(info.param); });
