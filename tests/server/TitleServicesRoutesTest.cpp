/*
 * Runs the version file, feedback and push routes over real HTTP, on SQLite and again on Postgres.
 * A route test calls Boot first, because site_ and client_ are null until then, and checks the
 * answers and often what reached the store, sometimes through a second connection like the admin
 * command's. In the push tests a message queued through such a connection has to reach the server
 * by way of the database and end a poll held open on another thread. Separate tests cover config
 * parsing, a database restart and UTF-8 checks.
 */
#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <future>
#include <sstream>
#include <string>

#include "LocalServices.h"
#include "server/CompanionStores.h"
#include "server/titleservices/TitleServiceStore.h"
#include "server/titleservices/TitleServicesAdmin.h"
#include "server/titleservices/Utf8Text.h"

using critter_server::TitleServiceConfig;
using critter_server::TitleServiceStore;
using critter_server::TitleServicesAdmin;
using namespace server_test;

namespace {

// Builds a well-formed report of four fields. The defaults let a test spoil one value and keep the
// rest valid. Values are percent-encoded, so a line break travels as %0A and an & cannot start a
// new field.
std::string Form(const std::string& text, const std::string& os = "Debian GNU/Linux 12, Linux 6.1",
                 const std::string& version = "1.5", const std::string& device = "host : Desktop") {
  return httplib::detail::encode_query_param("entry.1059256184") + "=" + httplib::detail::encode_query_param(text) +
         "&entry.1326304930=" + httplib::detail::encode_query_param(os) +
         "&entry.205201509=" + httplib::detail::encode_query_param(version) +
         "&entry.1582749062=" + httplib::detail::encode_query_param(device);
}

// Every route test runs against each store the title services can use.
class TitleServicesRoutesTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void Boot(TitleServiceConfig config = {}) {
    critter_server::ServerConfig server = TestConfig();
    // A long Japanese report is several times its length once percent-encoded.
    server.maxRequestBodyBytes = 65536;
    // The site comes first because the client needs the port of a running server.
    site_ = std::make_unique<StoreSite>(GetParam(), server, config);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", site_->server().port());
    client_->set_read_timeout(30, 0);
  }
  httplib::Result PostForm(const std::string& body) {
    return client_->Post("/feedback", body, "application/x-www-form-urlencoded");
  }
  critter_server::TitleServices& services() { return site_->server().titleServices(); }
  std::size_t StoredFeedback() { return services().store().ListFeedback().size(); }

  // The store as the operator's command opens it: a connection of its own.
  struct SeparateStore {
    // Declared first so that it is destroyed last: `store` is made from the score store this
    // points to. Being on the heap, that object also stays put when the struct is moved.
    std::unique_ptr<critter_server::ScoreStore> scores;
    std::unique_ptr<TitleServiceStore> store;
    TitleServiceStore* operator->() { return store.get(); }
    TitleServiceStore& operator*() { return *store; }
  };
  SeparateStore OpenSeparately() {
    SeparateStore separate{site_->OpenStoreAgain(), nullptr};
    separate.store = critter_server::CompanionStores::TitleServicesBeside(*separate.scores);
    return separate;
  }

  // client_ is declared after site_, so it is destroyed first and closes its connection while the
  // server still exists.
  std::unique_ptr<StoreSite> site_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_P(TitleServicesRoutesTest, VersionFileIsServedAsConfiguredAndNeverCached) {
  TitleServiceConfig config;
  config.versionFileJson = R"({"latest_v_android":1.6,"require_v_android":1.5})";
  Boot(config);
  auto res = client_->Get("/config/version.json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // Both sides are parsed, so spacing and key order in the answer do not matter.
  EXPECT_EQ(nlohmann::json::parse(res->body), nlohmann::json::parse(config.versionFileJson));
  EXPECT_NE(res->get_header_value("Cache-Control").find("no-store"), std::string::npos);
  EXPECT_NE(res->get_header_value("Cache-Control").find("no-cache"), std::string::npos);
  EXPECT_EQ(res->get_header_value("Pragma"), "no-cache");
}

TEST_P(TitleServicesRoutesTest, VersionFileIsMissingUntilConfigured) {
  Boot();
  auto res = client_->Get("/config/version.json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
}

// The version file here is valid JSON but a string, not an object. A poll time of 0 is refused
// too, while an unknown key is tolerated and leaves the version file empty.
TEST(TitleServiceConfigTest, RefusesAVersionFileThatIsNotAnObject) {
  EXPECT_THROW(TitleServiceConfig::Parse(R"({"versionFile": "1.5"})", "test"), critter_server::ConfigError);
  EXPECT_THROW(TitleServiceConfig::Parse(R"({"pushPollSeconds": 0})", "test"), critter_server::ConfigError);
  EXPECT_EQ(TitleServiceConfig::Parse(R"({"other": 1})", "test").versionFileJson, "");
}

TEST_P(TitleServicesRoutesTest, FeedbackIsStoredWithItsFieldsTimeAndSender) {
  Boot();
  auto res = PostForm(Form("ボタンが押しにくいです\n二行目"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  const auto stored = services().store().ListFeedback();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].text, "ボタンが押しにくいです\n二行目");
  EXPECT_EQ(stored[0].os, "Debian GNU/Linux 12, Linux 6.1");
  EXPECT_EQ(stored[0].appVersion, "1.5");
  EXPECT_EQ(stored[0].device, "host : Desktop");
  EXPECT_EQ(stored[0].remoteAddress, "127.0.0.1");
  EXPECT_GT(stored[0].receivedAt, 0);

  // An acknowledged report is on disk: a fresh connection to the file sees it.
  EXPECT_EQ(OpenSeparately()->ListFeedback().size(), 1u);
}

TEST_P(TitleServicesRoutesTest, MalformedFeedbackIsRefusedAndNothingIsStored) {
  Boot();
  const std::string longest(4000, 'a');
  // Each case departs from a valid form in one respect, so a 400 can be traced to its rule. In
  // "\xC3\x28" the first byte announces a two-byte character, but 0x28 is a plain "(" and cannot
  // continue it.
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"empty text", Form("")},
      {"text too long", Form(longest + "a")},
      {"text not UTF-8", Form("\xC3\x28")},
      {"control character in the system", Form("hi", "Linux\x01")},
      {"system too long", Form("hi", std::string(201, 's'))},
      {"version too long", Form("hi", "os", std::string(33, '1'))},
      {"missing field", "entry.1059256184=hi&entry.1326304930=os&entry.205201509=1.5"},
      {"repeated field", Form("hi") + "&entry.1059256184=again"},
      {"unknown field", Form("hi") + "&extra=1"},
  };
  // These nine posts and the two accepted ones below come from one address under the default
  // limit. A default below eleven per window could turn some of them into 429.
  for (const auto& c : cases) {
    auto res = PostForm(c.body);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, 400) << c.what;
    EXPECT_NE(res->body.find("\"error\""), std::string::npos) << c.what;
  }
  EXPECT_EQ(StoredFeedback(), 0u);
  // The longest allowed text goes through, counted in characters: 4 000 kana are 36 000 bytes
  // once percent-encoded.
  auto res = PostForm(Form(longest));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  std::string kana;
  // The text is 12 000 bytes in UTF-8 but 4 000 characters, so a limit counted in bytes would
  // refuse it. Its encoded form still fits the 65536 bytes that Boot allows.
  for (int i = 0; i < 4000; ++i) kana += "あ";
  res = PostForm(Form(kana));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_P(TitleServicesRoutesTest, TooManyReportsFromOneAddressAreRefusedWith429) {
  TitleServiceConfig config;
  config.feedbackPostsPerWindow = 3;
  Boot(config);
  for (int i = 0; i < 3; ++i) {
    auto res = PostForm(Form("report " + std::to_string(i)));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
  }
  auto refused = PostForm(Form("one more"));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 429);
  EXPECT_FALSE(refused->get_header_value("Retry-After").empty());
  // The fourth report was refused before it reached the store.
  EXPECT_EQ(StoredFeedback(), 3u);
}

TEST_P(TitleServicesRoutesTest, AdminListsFeedbackOneJsonObjectALine) {
  Boot();
  ASSERT_TRUE(PostForm(Form("first")));
  // The line break has to come out escaped. A raw one would split the object over two lines, and
  // parsing the first half would throw.
  ASSERT_TRUE(PostForm(Form("second \"quoted\"\nline")));
  SeparateStore store = OpenSeparately();
  std::ostringstream out, err;
  EXPECT_EQ(TitleServicesAdmin::Run(*store, {"feedback", "list"}, out, err), 0);
  std::istringstream lines(out.str());
  std::string line;
  std::vector<nlohmann::json> rows;
  while (std::getline(lines, line)) rows.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["text"], "first");
  EXPECT_EQ(rows[1]["text"], "second \"quoted\"\nline");
  EXPECT_EQ(rows[1]["version"], "1.5");

  // Exit code 2 answers a command that lacks its verb and a push with an empty message, where
  // success gives 0.
  EXPECT_EQ(TitleServicesAdmin::Run(*store, {"feedback"}, out, err), 2);
  EXPECT_EQ(TitleServicesAdmin::Run(*store, {"push", "send", ""}, out, err), 2);
}

std::string Register(httplib::Client& client) {
  auto res = client.Post("/push/register", "{}", "application/json");
  // A refused registration gives "" instead of a parse error.
  if (!res || res->status != 200) return "";
  return nlohmann::json::parse(res->body)["token"].get<std::string>();
}

TEST_P(TitleServicesRoutesTest, APollWaitsForAMessageQueuedByTheAdminCommand) {
  Boot();
  const std::string token = Register(*client_);
  ASSERT_EQ(token.size(), 64u);

  // The poll blocks, so it gets its own client and thread while this thread queues the message. If
  // an assertion leaves the test early, the future's destructor still waits for the thread, which
  // keeps the captured references valid.
  auto poll = std::async(std::launch::async, [&] {
    httplib::Client other("127.0.0.1", site_->server().port());
    other.set_read_timeout(30, 0);
    return other.Get("/push/poll", {{"Authorization", "Push " + token}});
  });
  // The poll is held open until something is queued.
  while (services().push().waiting() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  // The operator's command runs as another process would: its own connection to the store.
  SeparateStore admin = OpenSeparately();
  std::ostringstream out, err;
  ASSERT_EQ(TitleServicesAdmin::Run(*admin, {"push", "send", "新しい動物が来ました!"}, out, err), 0);
  // One Register call was made on this site, hence one install.
  EXPECT_NE(out.str().find("for 1 installs"), std::string::npos);

  auto res = poll.get();
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  const auto answer = nlohmann::json::parse(res->body);
  ASSERT_EQ(answer["messages"].size(), 1u);
  EXPECT_EQ(answer["messages"][0]["text"], "新しい動物が来ました!");
  EXPECT_EQ(answer["messages"][0]["from"], "Critter Stack");

  // Naming the message as seen means it is not delivered again.
  const auto cursor = answer["cursor"].get<std::int64_t>();
  // If the first message were still pending, the next answer would hold two entries, which is why
  // its size is checked as well as its text.
  services().store().QueueMessage("Critter Stack", "later", 3);
  auto again = client_->Get("/push/poll?after=" + std::to_string(cursor), {{"Authorization", "Push " + token}});
  ASSERT_TRUE(again);
  const auto next = nlohmann::json::parse(again->body)["messages"];
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0]["text"], "later");
}

TEST_P(TitleServicesRoutesTest, AnUnansweredPollEndsEmptyAfterItsTime) {
  TitleServiceConfig config;
  // One second keeps the test short. Running out of time is a normal answer, 200 with an empty
  // list, not an error.
  config.pushPollSeconds = 1;
  Boot(config);
  const std::string token = Register(*client_);
  auto res = client_->Get("/push/poll", {{"Authorization", "Push " + token}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(nlohmann::json::parse(res->body)["messages"].size(), 0u);
}

TEST_P(TitleServicesRoutesTest, PollsNeedAKnownTokenAndAWholeCursor) {
  Boot();
  // In turn: an empty header, a token of the wrong length, one of the right length that was never
  // issued, and a real token under the wrong scheme word.
  const std::vector<std::string> refused = {"", "Push abc", "Push " + std::string(64, 'f'),
                                            "Token " + Register(*client_)};
  for (const std::string& authorization : refused) {
    auto res = client_->Get("/push/poll", {{"Authorization", authorization}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401) << authorization;
  }
  const std::string token = Register(*client_);
  // The token is valid here, so the 400 can only come from the cursor. "1.5" catches a parser that
  // stops at the first non-digit and would accept it as 1.
  for (const char* after : {"-1", "x", "1.5"}) {
    auto res = client_->Get(std::string("/push/poll?after=") + after, {{"Authorization", "Push " + token}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << after;
  }
}

TEST_P(TitleServicesRoutesTest, InstallsGetOnlyMessagesQueuedAfterTheyRegistered) {
  Boot();
  TitleServiceStore& store = services().store();
  // One message on each side of the registration; the poll may return only the second.
  store.QueueMessage("Critter Stack", "before", 1);
  const std::string token = Register(*client_);
  store.QueueMessage("Critter Stack", "after", 2);
  auto res = client_->Get("/push/poll", {{"Authorization", "Push " + token}});
  ASSERT_TRUE(res);
  const auto messages = nlohmann::json::parse(res->body)["messages"];
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["text"], "after");
  // Only the hash of the token is kept.
  EXPECT_FALSE(OpenSeparately()->FindInstall(critter_server::TokenHash{}).has_value());
}

// The shared database restarting while polls are held: the polls wait it out (the server
// stays up) and are answered once a message can be read again.
TEST(TitleServicesOnPostgres, HeldPollsOutliveARestartOfTheDatabase) {
  StoreSite site(StoreKind::Postgres);
  httplib::Client client("127.0.0.1", site.server().port());
  const std::string token = Register(client);
  auto poll = std::async(std::launch::async, [&] {
    httplib::Client held("127.0.0.1", site.server().port());
    held.set_read_timeout(30, 0);
    return held.Get("/push/poll", {{"Authorization", "Push " + token}});
  });
  while (site.server().titleServices().push().waiting() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  // The wait above matters: the poll must already be held when the database goes away, or it would
  // be testing a request that arrives during the outage.
  site.postgres()->Stop();
  // The watcher looks for messages on its own timer; let it find the database away a few times.
  std::this_thread::sleep_for(critter_server::PushService::kWatchInterval * 4);
  site.postgres()->Start();
  // Opened after the restart, so this connection was never cut. It is kept in a variable because
  // the title store made from it is used in the next statement.
  auto scores = site.OpenStoreAgain();
  critter_server::CompanionStores::TitleServicesBeside(*scores)->QueueMessage("Critter Stack", "back again", 1);

  const auto res = poll.get();
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  const auto messages = nlohmann::json::parse(res->body)["messages"];
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["text"], "back again");
}

// The lambda names each instance after its store. GoogleTest accepts only letters, digits and
// underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Stores, TitleServicesRoutesTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return StoreKindName(info.param); });

}  // namespace

TEST(Utf8TextTest, CountsCodePointsAndRefusesWhatIsNotUtf8) {
  using critter_server::Utf8Text;
  std::string kana;
  for (int i = 0; i < 4000; ++i) kana += "あ";
  EXPECT_EQ(Utf8Text::CodePoints(kana), 4000u);
  // Nine code points in 20 bytes: three spaces, five symbols of two or three bytes, and the panda,
  // which takes four bytes and would be two units in UTF-16.
  EXPECT_EQ(Utf8Text::CodePoints("ʕ •ᴥ• ʔ 🐼"), 9u);
  // In turn: an overlong form of NUL, the surrogate U+D800, U+110000 just past the last code
  // point, a three-byte character cut after two bytes, and a continuation byte with no start.
  for (const char* bad : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE3\x81", "\x80"}) {
    EXPECT_FALSE(Utf8Text::CodePoints(bad).has_value()) << bad;
  }
  // The flag decides whether line breaks and tabs pass. NUL is refused even with it set.
  EXPECT_FALSE(Utf8Text::HasControlCharacters("two\nlines\ttab", true));
  EXPECT_TRUE(Utf8Text::HasControlCharacters("two\nlines", false));
  // The length is given because a plain C string would end at the NUL: 3 + 1 + 6 = 10 bytes.
  EXPECT_TRUE(Utf8Text::HasControlCharacters(std::string("nul\0inside", 10), true));
}
