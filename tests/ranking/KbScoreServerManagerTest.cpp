/*
 * Runs the score client through login, account creation, encrypted score submission and daily rank
 * queries, and checks the bytes sent, the state kept and the log. One group uses the real libcurl
 * client against a loopback server, another feeds it broken servers, and a third answers by hand
 * so that the order of events is fixed. The manager, the settings store and the log are reached
 * through process-wide access points, so a ClientWorld is built before the manager is fetched. The
 * manager holds a plain pointer to its HTTP client, which has to be set before a request is
 * started.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ScoreClientTestKit.h"
#include "core/KbCommonAction.h"
#include "engine/core/GameObject.h"
#include "engine/services/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/services/SettingsStore.h"
#include "platform/net/CurlHttpClient.h"
#include "ranking/KbScoreEnctyptManager.h"
#include "ranking/KbScoreServerManager.h"
#include "protocol/ScorePayloadCipher.h"

using namespace score_client_test;
using engine::SettingsStore;

namespace {

// The unsigned char matters: std::isalnum has undefined behaviour for negative values, which a
// plain char above 127 can become. An empty text passes, so callers check the length as well.
bool IsAlnum(const std::string& text) {
  for (unsigned char c : text) {
    if (!std::isalnum(c)) return false;
  }
  return true;
}

// Records log text for as long as the object lives. The sink keeps a pointer to this object, so it
// has to stay where it was built, and the destructor must clear the sink before the vector goes
// away.
class LogLines {
 public:
  LogLines() {
    // Logging can be off at this point, since the switch is global and one test below turns it
    // off.
    engine::Log::SetEnabled(true);
    // The text arrives as a view, so it is copied into a string here; the view need not stay valid
    // after the call.
    engine::Log::SetSink([this](engine::LogLevel, std::string_view text) { lines.emplace_back(text); });
  }
  ~LogLines() { engine::Log::SetSink({}); }
  // Looks for a substring within single lines. An empty needle matches as soon as one line exists,
  // so a check that something is absent needs a non-empty text.
  bool Contains(const std::string& needle) const {
    for (const auto& line : lines) {
      if (line.find(needle) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
};

// Client tests against a capturing loopback server through the real libcurl client.
class ScoreClientTest : public ::testing::Test {
 protected:
  // The world member already exists when SetUp runs, so Instance() is asked for inside that world.
  // The manager only borrows the client; the fixture owns it.
  void SetUp() override {
    http = std::make_unique<platform::CurlHttpClient>();
    manager = KbScoreServerManager::Instance();
    manager->httpClient = http.get();
  }
  // Stops the client while the server, the world and the log are still alive, because TearDown
  // runs before the members are destroyed.
  void TearDown() override {
    http->Shutdown(0);
  }

  // The plaintext record inside a submission body, checking the body's exact shape on the way.
  std::string DecryptSubmission(const Captured& request, const std::string& mode) {
    // An IV of 16 bytes is 128 bits, which base64 writes as 22 characters plus "==". The mode and
    // the player id are spliced into the pattern, so a wrong one fails the whole match. Group 1 is
    // the IV and group 2 the encrypted data.
    const std::regex shape(R"re(^\{"iv":"([A-Za-z0-9+/]{22}==)","mode":")re" + mode + R"re(","zoid":")re" +
                           kGameUserId + R"re(","data":"([A-Za-z0-9+/=]+)"\}$)re");
    std::smatch match;
    EXPECT_TRUE(std::regex_match(request.body, match, shape)) << request.body;
    // A successful match has three entries: the whole text and two groups. EXPECT_TRUE does not
    // stop the function, so without this return a failed match would go on to decrypt two empty
    // strings.
    if (match.size() != 3) return {};
    // Decrypts with a cipher built here from the test key instead of asking the manager's own
    // object, so a client using another key is noticed.
    const auto decrypted = ScorePayloadCipher(kKeyText).Decrypt(match[1].str(), match[2].str());
    EXPECT_TRUE(decrypted.ok());
    return decrypted.plaintext;
  }

  // The order of these members counts. The world's initializer calls server.Url(), so the server
  // must come first; destruction runs backwards, so the HTTP client goes before the log, the world
  // and the server.
  CaptureServer server;
  ClientWorld world{server.Url()};
  LogLines log;
  std::unique_ptr<platform::CurlHttpClient> http;
  KbScoreServerManager* manager = nullptr;
};

TEST_F(ScoreClientTest, FirstLaunchLogsInCreatesTheAccountAndKeepsItsToken) {
  SettingsStore::Instance().SetString("userdisplayname", "Mia");
  // A login answer of status 200 with the plain text "no auth" carries no token, and that sends
  // the client on to POST /users. The token is then taken from the second answer.
  server.SetAnswer("/login/login", {200, "no auth"});
  server.SetAnswer("/users", {200, R"({"token":"tok-created","refreshtoken":"r"})"});

  manager->LoginAction();
  // An ASSERT, because the lines below read credentials and requests that exist only once this
  // sequence has finished.
  ASSERT_TRUE(world.PumpUntil([&] { return manager->token == "tok-created"; }));

  const std::string name = SettingsStore::Instance().GetString("scoreserverid");
  const std::string pwd = SettingsStore::Instance().GetString("scoreserverpassword");
  EXPECT_EQ(name.size(), 18u);
  EXPECT_EQ(pwd.size(), 18u);
  // Letters and digits need no escaping in a form body or in JSON, which is why the bodies below
  // can be compared with the raw strings.
  EXPECT_TRUE(IsAlnum(name) && IsAlnum(pwd));
  EXPECT_NE(name, pwd);

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/login/login");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[0].body, "name=" + name + "&pwd=" + pwd);
  // No token exists yet at login, so no Authorization header may be sent.
  EXPECT_FALSE(requests[0].HasHeader("Authorization"));

  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].target, "/users");
  EXPECT_EQ(requests[1].Header("Content-Type"), "application/json");
  // Compared as text, not as parsed JSON, so the uneven spacing counts too: no blank after "name":
  // but one after the other colons, and one before the closing brace.
  EXPECT_EQ(requests[1].body, "{\"name\":\"" + name + "\",\"pwd\": \"" + pwd + "\",\"zoid\": \"" + kGameUserId +
                                  "\",\"displayname\": \"Mia\" }");

  // The next start logs in with the same account and takes the new token; no second account.
  server.SetAnswer("/login/login", {200, R"({"token":"tok-login","refreshtoken":""})"});
  manager->LoginAction();
  ASSERT_TRUE(world.PumpUntil([&] { return manager->token == "tok-login"; }));
  const auto later = server.Requests();
  // Two requests from the first start plus one login make three. A fourth would mean that another
  // account was being created.
  ASSERT_EQ(later.size(), 3u);
  EXPECT_EQ(later[2].body, "name=" + name + "&pwd=" + pwd);
  EXPECT_EQ(SettingsStore::Instance().GetString("scoreserverid"), name);
  // The credentials are on disk at once, not only in memory.
  EXPECT_FALSE(SettingsStore::Instance().Dirty());
}

TEST_F(ScoreClientTest, DisplayNameWithQuoteAndBackslashStaysValidJson) {
  const std::string awkward = "Ann \"the\" \\ Best";
  SettingsStore::Instance().SetString("userdisplayname", awkward);
  server.SetAnswer("/login/login", {200, "no auth"});
  server.SetAnswer("/users", {200, R"({"token":"t1"})"});
  manager->LoginAction();
  ASSERT_TRUE(world.PumpUntil([&] { return manager->token == "t1"; }));
  const Captured creation = server.Requests().at(1);
  // The last argument turns exceptions off: broken JSON gives a discarded value, so the test fails
  // at is_object() with the body printed instead of throwing.
  const auto doc = nlohmann::json::parse(creation.body, nullptr, false);
  ASSERT_TRUE(doc.is_object()) << creation.body;
  EXPECT_EQ(doc.at("displayname"), awkward);
  EXPECT_NE(creation.body.find(R"("displayname": "Ann \"the\" \\ Best" })"), std::string::npos) << creation.body;

  server.SetAnswer("/score/createupdate", {200, "ok"});
  manager->SendFinishedGame(50, 3);
  ASSERT_TRUE(world.PumpUntil([&] { return server.Requests().size() == 3; }));
  // The test sets no ground mode, so the submission is expected under the starting one, "normal".
  // Index 2 follows the login and the account creation.
  const auto record = nlohmann::json::parse(DecryptSubmission(server.Requests()[2], "normal"), nullptr, false);
  ASSERT_TRUE(record.is_object());
  EXPECT_EQ(record.at("displayname"), awkward);
}

// Each case sets the token and ground mode directly, without a login, then checks the envelope of
// the submission and the record inside it.
TEST_F(ScoreClientTest, SubmissionCarriesTheTokenModeAndTheEncryptedRecord) {
  struct Case {
    const char* token;
    GroundMode mode;
    const char* modeName;
    int height, count;
  };
  const Case cases[] = {
      {"tok-abc", GroundMode::Small, "small", 50, 3},
      {"", GroundMode::Normal, "normal", 345, 12},  // no login yet: "Token " alone
  };
  server.SetAnswer("/score/createupdate", {200, "{\"anything\":1}"});
  // The server keeps the requests of earlier rounds, so each round waits for a total one higher
  // than before and then reads the last entry.
  size_t expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modeName);
    manager->token = c.token;
    KbCommonAction::Instance()->groundMode = c.mode;
    manager->SendFinishedGame(c.height, c.count);
    ++expected;
    ASSERT_TRUE(world.PumpUntil([&] { return server.Requests().size() == expected; }));
    const Captured request = server.Requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/score/createupdate");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    // The server side reads the header without trailing blanks.
    const std::string expectedAuth = std::string("Token ") + c.token;
    std::string auth = request.Header("Authorization");
    // With "tok-abc" the first comparison holds. With no token the expected text is "Token " while
    // the received header may have lost its final blank; adding one back makes "Token" match.
    EXPECT_TRUE(auth == expectedAuth || auth + " " == expectedAuth) << auth;

    const std::string record = DecryptSubmission(request, c.modeName);
    // The record's own token, zpid and serveruserid stay empty even when the manager has a token;
    // that travels only in the header. The time has the form 2031-01-02 03:04:05Z, and both scores
    // are bare numbers.
    const std::regex shape(R"(^\{"token":"","datetimenow":"\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}Z","zpid":"",)"
                           R"("displayname":"No name","serveruserid":"","heightscore":)" +
                           std::to_string(c.height) + R"(,"countscore":)" + std::to_string(c.count) + R"(\}$)");
    EXPECT_TRUE(std::regex_match(record, shape)) << record;
  }
  // The reply is not interpreted: the token is untouched.
  EXPECT_EQ(manager->token, "");
}

// Three queries share one canned answer. The targets are compared in full, so the order of the
// parameters counts as well as their values.
TEST_F(ScoreClientTest, DailyRankQueryIsExactAndItsAnswerReachesTheGameScene) {
  struct Case {
    int height, count;
    GroundMode mode;
    const char* target;
  };
  const Case cases[] = {
      {-1, -1, GroundMode::Normal, "/score/dailyrank?height=-1&count=-1&mode=normal&zoid="},
      {345, 12, GroundMode::Small, "/score/dailyrank?height=345&count=12&mode=small&zoid="},
      {0, 1, GroundMode::Normal, "/score/dailyrank?height=0&count=1&mode=normal&zoid="},
  };
  server.SetAnswer("/score/dailyrank",
                   {200, R"({"totalcount_heightscore":9,"totalcount_countscore":7,"heightuserrank":0,"countuserrank":2})"});
  // Set so that the missing Authorization header below proves something: the rank query leaves the
  // token out even when there is one.
  manager->token = "secret-token";
  size_t expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    KbCommonAction::Instance()->groundMode = c.mode;
    manager->GetDailyRank(c.height, c.count, world.Sink());
    ++expected;
    // Waits for the sink, not for the server, because a request that has arrived says nothing yet
    // about its answer being delivered.
    ASSERT_TRUE(world.PumpUntil([&] { return world.Sink()->received.size() == expected; }));
    const Captured request = server.Requests().back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, c.target + kGameUserId);
    EXPECT_FALSE(request.HasHeader("Authorization"));
    // The order is total for height, total for count, height rank, count rank. The four values
    // differ, so a swapped pair would show; the 0 also proves that a zero rank is delivered.
    EXPECT_EQ(world.Sink()->received.back(), (ScoreDailyRank{9, 7, 0, 2}));
  }
}

// Only the height rank is in the answer. The result is still delivered, with the other three
// fields at 0, and is not dropped as incomplete.
TEST_F(ScoreClientTest, MissingRankKeysReadAsZero) {
  server.SetAnswer("/score/dailyrank", {200, R"({"heightuserrank":4})"});
  manager->GetDailyRank(10, 1, world.Sink());
  ASSERT_TRUE(world.PumpUntil([&] { return world.Sink()->received.size() == 1; }));
  EXPECT_EQ(world.Sink()->received[0], (ScoreDailyRank{0, 0, 4, 0}));
}

// A server that is down, never answers, or answers nonsense changes nothing on the client.
struct BadServerCase {
  // Becomes the last part of the test's name, so it must be unique and use only letters, digits
  // and underscores.
  const char* what;
  // Also served for /users and /score/createupdate, so the steps after a login fail in the same
  // way.
  Answer login;
  Answer rank;
  // When set, the client is pointed at a closed port and the two answers above are never fetched.
  bool down = false;
};

// Has no members of its own: the world's address depends on the case, so the test body builds
// everything itself.
class BadServerTest : public ::testing::TestWithParam<BadServerCase> {};

TEST_P(BadServerTest, TokenAndLabelsStayAsTheyWere) {
  const BadServerCase& c = GetParam();
  CaptureServer server;
  server.SetAnswer("/login/login", c.login);
  server.SetAnswer("/score/dailyrank", c.rank);
  // A 200 login answer without a usable token can lead on to account creation. That step must get
  // the bad answer too, or it could bring in a token.
  server.SetAnswer("/users", c.login);
  server.SetAnswer("/score/createupdate", c.login);
  ClientWorld world(c.down ? "http://127.0.0.1:" + std::to_string(ClosedPort()) : server.Url());
  LogLines log;
  platform::CurlHttpClient http;
  KbScoreServerManager* manager = KbScoreServerManager::Instance();
  manager->httpClient = &http;
  // Shortened so that the hanging case ends quickly.
  manager->requestTimeoutSeconds = 0.3;  // the real limit is 30 s
  manager->token = "kept-token";
  // The flag is static and outlives a single test. Left set by an earlier case, it would suppress
  // the notice counted below.
  KbScoreServerManager::failureNoticeGiven = false;  // a new run

  manager->LoginAction();
  manager->GetDailyRank(100, 4, world.Sink());
  manager->SendFinishedGame(100, 4);
  // Waiting until no routine is left makes the checks below final: an unchanged token or an empty
  // sink can no longer be a matter of looking too early.
  ASSERT_TRUE(world.PumpUntil([&] { return manager->RunningRoutineCount() == 0; }));

  EXPECT_EQ(manager->token, "kept-token");
  EXPECT_TRUE(world.Sink()->received.empty());
  EXPECT_EQ(http.InFlight(), 0u);
  EXPECT_FALSE(log.Contains("kept-token"));
  // Relies on the login having stored a password by now; an empty string would be found in any
  // line.
  EXPECT_FALSE(log.Contains(SettingsStore::Instance().GetString("scoreserverpassword")));
  if (c.down || c.login.hang) {
    EXPECT_TRUE(log.Contains("login failed"));
  }
  // A server failing all run long is told once beyond the debug log; answers that arrive but
  // make no sense are only debug lines.
  const bool failing = c.down || c.login.hang || c.login.status >= 400;
  // Three requests are made in each case, yet a server that is down, hangs or answers 500 may
  // produce this line only once. A 200 with a useless body, as in "not_json", must produce none.
  const auto notices = std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
    return line.find("critterstack: the score server") != std::string::npos;
  });
  EXPECT_EQ(notices, failing ? 1 : 0);
  // Called while the server, the world and the log still exist; they are destroyed only when the
  // test body returns.
  http.Shutdown(0);
}

// The cases go from no connection to bodies that parse but hold the wrong things. Some turn on one
// detail: 99999999999 does not fit a 32-bit int, 1.5 is no whole number, and the token with \r\n
// would start a new header line if it were copied into Authorization. The 500 case has a
// well-formed token that must still be ignored because of its status. The closing lambda names
// each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadServerTest,
    ::testing::Values(
        BadServerCase{"down", {}, {}, true},
        BadServerCase{"hanging", {200, "", true}, {200, "", true}},
        BadServerCase{"not_json", {200, "<html>oops</html>"}, {200, "<html>oops</html>"}},
        BadServerCase{"truncated", {200, R"({"token":"abc)"}, {200, R"({"heightuserrank":3)"}},
        BadServerCase{"wrong_types", {200, R"({"token":42})"}, {200, R"({"heightuserrank":"3"})"}},
        BadServerCase{"not_objects", {200, R"(["token"])"}, {200, "[1,2,3,4]"}},
        BadServerCase{"missing_or_empty_token", {200, R"({"refreshtoken":"x"})"}, {200, R"({"heightuserrank":1.5})"}},
        BadServerCase{"header_breaking_token", {200, "{\"token\":\"a\\r\\nX-Evil: 1\"}"},
                      {200, R"({"heightuserrank":99999999999})"}},
        BadServerCase{"error_status_with_good_body", {500, R"({"token":"evil"})"},
                      {503, R"({"totalcount_heightscore":1})"}},
        BadServerCase{"empty_body", {200, ""}, {200, ""}}),
    [](const ::testing::TestParamInfo<BadServerCase>& info) { return std::string(info.param.what); });

// Deterministic ordering checks with a client the test answers by hand.
class ScriptedScoreClientTest : public ::testing::Test {
 protected:
  // Nothing arrives by itself here: a request stays open until the test calls Answer, so each test
  // decides what happens between question and answer.
  void SetUp() override {
    manager = KbScoreServerManager::Instance();
    manager->httpClient = &client;
  }
  ClientWorld world{"http://score.test"};
  LogLines log;
  ScriptedClient client;
  KbScoreServerManager* manager = nullptr;
};

// Covers all four ways to send, including the direct call with an already encrypted payload, which
// does not pass through SendFinishedGame.
TEST_F(ScriptedScoreClientTest, StopDailyRankSendsNothingAtAll) {
  SettingsStore::Instance().SetInt("stop_dailyrank", 1);
  manager->LoginAction();
  manager->GetDailyRank(-1, -1, world.Sink());
  manager->SendFinishedGame(50, 3);
  manager->SendScoreWithHeightEnctypted(KbScoreEnctyptManager::Instance()->EncryptScoreObject("{}"));
  // Gives work that was put off to the next step a chance to run, so the empty list does not
  // merely mean that nothing has happened yet.
  world.engine().Step();
  EXPECT_TRUE(client.sent.empty());
  EXPECT_EQ(manager->RunningRoutineCount(), 0u);
}

TEST_F(ScriptedScoreClientTest, SwitchTurnedOnDuringLoginStopsTheAccountCreation) {
  manager->LoginAction();
  ASSERT_EQ(client.sent.size(), 1u);
  // The login is already out when the switch is set. Its "no auth" answer would normally trigger
  // POST /users, so the count staying at 1 shows that the switch is looked at again between the
  // two requests.
  SettingsStore::Instance().SetInt("stop_dailyrank", 1);
  client.Answer(200, "no auth");
  EXPECT_EQ(client.sent.size(), 1u);
  EXPECT_EQ(manager->token, "");
}

TEST_F(ScriptedScoreClientTest, RequestsCarryTheirTimeout) {
  manager->LoginAction();
  manager->GetDailyRank(1, 1, world.Sink());
  // Placeholder texts are enough, as only the request around them is examined.
  manager->SendScoreWithHeightEnctypted({"iv", "data"});
  ASSERT_EQ(client.sent.size(), 3u);
  for (const auto& request : client.sent) EXPECT_EQ(request.timeoutSeconds, 30.0) << request.url;
  EXPECT_EQ(client.sent[0].url, "http://score.test/login/login");
}

TEST_F(ScriptedScoreClientTest, RankAnswersOutsideTheAskingGameAreIgnored) {
  // Asked in one game; the answer comes after a retry reloaded the scene.
  manager->GetDailyRank(-1, -1, world.Sink());
  // The reload brings back a scene of the same name, so comparing names would not tell the old
  // game from the new one.
  world.engine().scenes().LoadNow("GameScene");
  client.Answer(200, R"({"totalcount_heightscore":3})");
  EXPECT_TRUE(world.Sink()->received.empty());

  // Asked in a game; the answer comes on the title screen.
  manager->GetDailyRank(10, 2, world.Sink());
  world.engine().scenes().LoadNow("TitleScene");
  client.Answer(200, R"({"totalcount_heightscore":3})");

  // Several queries in flight: each answer is applied in arrival order.
  world.engine().scenes().LoadNow("GameScene");
  manager->GetDailyRank(10, 2, world.Sink());
  manager->GetDailyRank(20, 3, world.Sink());
  client.Answer(200, R"({"totalcount_heightscore":5})");
  client.Answer(200, R"({"totalcount_heightscore":6})");
  // Both answers are delivered: a newer rank query does not cancel an older one in the same game.
  ASSERT_EQ(world.Sink()->received.size(), 2u);
  EXPECT_EQ(world.Sink()->received[0].totalcount_heightscore, 5);
  EXPECT_EQ(world.Sink()->received[1].totalcount_heightscore, 6);
}

TEST_F(ScriptedScoreClientTest, AFailingServerIsToldOnceEvenWithTheLogOff) {
  KbScoreServerManager::failureNoticeGiven = false;  // a new run
  engine::Log::SetEnabled(false);                     // as the title leaves it
  manager->LoginAction();
  client.Answer(503, "");
  manager->GetDailyRank(1, 1, world.Sink());
  // Status 0 is not an HTTP status. The failure comes from a different request than the first, and
  // it still adds no second notice.
  client.Answer(0, "");
  manager->LoginAction();
  client.Answer(503, "");
  // The switch is global, so it is turned back on before the asserts, which may leave the test
  // early.
  engine::Log::SetEnabled(true);
  // With the debug log off, the notice is the only line. It names the server and the first
  // failure, the login's 503, not the later ones.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("http://score.test"), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("login: status 503"), std::string::npos) << log.lines[0];
}

TEST_F(ScriptedScoreClientTest, CredentialsNeverReachTheLog) {
  manager->LoginAction();
  client.Answer(200, "no auth");
  // Read after LoginAction, which creates and stores the password on a first start.
  const std::string pwd = SettingsStore::Instance().GetString("scoreserverpassword");
  // A failing server that echoes the password back.
  client.Answer(409, "account exists for " + pwd);
  manager->LoginAction();
  client.Answer(200, R"({"token":"the-secret-token"})");
  ASSERT_EQ(manager->token, "the-secret-token");
  manager->SendFinishedGame(1, 1);
  client.Answer(401, "bad token the-secret-token");
  // Without any line the loop below would pass without checking anything.
  ASSERT_FALSE(log.lines.empty());
  EXPECT_TRUE(log.Contains("account creation failed with status 409"));
  for (const auto& line : log.lines) {
    EXPECT_EQ(line.find(pwd), std::string::npos) << line;
    EXPECT_EQ(line.find("the-secret-token"), std::string::npos) << line;
  }
}

TEST(ScoreClientKeyTest, AnEmptyKeyIsRefusedAndNothingIsSent) {
  ClientWorld world("http://score.test", "");
  LogLines log;
  ScriptedClient client;
  KbScoreServerManager* manager = KbScoreServerManager::Instance();
  manager->httpClient = &client;
  EXPECT_FALSE(KbScoreEnctyptManager::Instance()->HasKey());
  EXPECT_TRUE(log.Contains("\"scorePayloadKeyText\" is empty"));
  manager->SendFinishedGame(345, 12);
  EXPECT_TRUE(client.sent.empty());
  EXPECT_TRUE(KbScoreEnctyptManager::Instance()->EncryptScoreObject("{}").iv_base64.empty());
}

// Encrypts the same text twice. The IVs must differ, and a separate cipher with the test key must
// recover the text from both, which shows that the IV handed out is the one used.
TEST(ScoreClientKeyTest, EncryptionUsesTheConfiguredKeyAndFreshIvs) {
  ClientWorld world("http://score.test");
  KbScoreEnctyptManager* crypt = KbScoreEnctyptManager::Instance();
  ASSERT_TRUE(crypt->HasKey());
  EXPECT_EQ(crypt, KbScoreEnctyptManager::Instance());
  const auto first = crypt->EncryptScoreObject("{\"a\":1}");
  const auto second = crypt->EncryptScoreObject("{\"a\":1}");
  EXPECT_NE(first.iv_base64, second.iv_base64);
  const ScorePayloadCipher cipher(kKeyText);
  for (const auto& payload : {first, second}) {
    const auto decrypted = cipher.Decrypt(payload.iv_base64, payload.jsondata_base64);
    ASSERT_TRUE(decrypted.ok());
    EXPECT_EQ(decrypted.plaintext, "{\"a\":1}");
  }
}

TEST(ScoreClientSingletonTest, OneInstanceSurvivesSceneLoads) {
  ClientWorld world("http://score.test");
  KbScoreServerManager* first = KbScoreServerManager::Instance();
  first->token = "t";
  world.engine().scenes().LoadNow("TitleScene");
  EXPECT_EQ(KbScoreServerManager::Instance(), first);
  engine::GameObject* other = engine::GameObject::Create("Other");
  // A second manager on another object must remove itself and leave the first in charge. The check
  // follows a step, by which time the component has to be gone; the token "t" shows that the first
  // one kept its state.
  other->AddComponent<KbScoreServerManager>();
  world.engine().Step();
  EXPECT_EQ(other->GetComponent<KbScoreServerManager>(), nullptr);
  EXPECT_EQ(KbScoreServerManager::Instance()->token, "t");
}

}  // namespace
