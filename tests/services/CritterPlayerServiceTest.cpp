/*
 * Runs CritterPlayerService against a real HTTP server on a loopback port, so its requests and the
 * answers it reads pass through CurlHttpClient and actual sockets. The server thread records what
 * arrives and answers with canned JSON, while the test thread steers it by swapping an answer or
 * the accepted ticket; one mutex guards that shared state. Replies are collected on the test
 * thread by draining the shared MainThreadQueue, so nothing arrives unless a test keeps draining.
 * Login has to come first, because the other routes accept just the ticket it hands out.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/time/MainThreadQueue.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/services/CritterPlayerService.h"

namespace {

using nlohmann::json;
using platform::CritterPlayerService;

// A loopback stand-in of critter-server's player routes, keeping what it was sent.
class PlayerRoutes {
 public:
  PlayerRoutes() {
    server_.Post("/player/login", [this](const httplib::Request& req, httplib::Response& res) {
      Keep(req);
      // Parsing without exceptions turns malformed JSON into a discarded value, which is not an
      // object and so gets the same 400 as a wrong title.
      const json body = json::parse(req.body, nullptr, false);
      if (!body.is_object() || body.value("titleId", "") != "critter-test") {
        res.status = 400;
        res.set_content(R"({"error":"unknown title"})", "application/json");
        return;
      }
      // The ticket is read when the request arrives, so a login after SetTicket hands out the new
      // one.
      res.set_content(R"({"playerId":"00ff00ff00ff00ff","sessionTicket":")" + Ticket() + R"(","newlyCreated":true})",
                      "application/json");
    });
    // Shared by the routes behind the login. The request is kept before the ticket is checked, so
    // refused calls show up in Requests() too.
    auto authorised = [this](const httplib::Request& req, httplib::Response& res, const std::string& answer) {
      Keep(req);
      if (req.get_header_value("Authorization") != "Ticket " + Ticket()) {
        res.status = 401;
        res.set_content(R"({"error":"ticket expired"})", "application/json");
        return;
      }
      // Taken only now because Keep and Ticket lock the same non-recursive mutex; holding it
      // across either call would deadlock.
      std::lock_guard lock(mutex_);
      const auto it = answers.find(req.path);
      res.set_content(it == answers.end() ? answer : it->second, "application/json");
    };
    // The handlers capture by value because authorised is local to the constructor, while they run
    // long after it has returned.
    server_.Get("/player/title-data", [=](const auto& req, auto& res) {
      authorised(req, res, R"({"data":{"require_version_android":"1.6","stop_dailyrank":"false"}})");
    });
    server_.Get("/player/user-data", [=](const auto& req, auto& res) {
      authorised(req, res, R"({"data":{"leaderboard_ban":{"value":"true"}}})");
    });
    server_.Post("/player/statistics", [=](const auto& req, auto& res) { authorised(req, res, R"({"result":"ok"})"); });
    server_.Post("/player/display-name", [=](const auto& req, auto& res) {
      authorised(req, res, R"({"displayName":"Taro"})");
    });
    // The second entry has an empty name on purpose: the client must turn it into an absent
    // displayName.
    server_.Get("/player/leaderboard", [=](const auto& req, auto& res) {
      authorised(req, res, R"({"statistic":"TowerHeight_All","entries":[
        {"position":0,"playerId":"aa","displayName":"Hana","value":1234},
        {"position":1,"playerId":"bb","displayName":"","value":1200}]})");
    });
    server_.Get("/player/leaderboard/around", [=](const auto& req, auto& res) {
      authorised(req, res, R"({"statistic":"TowerCount_Month","entries":[]})");
    });
    server_.set_keep_alive_max_count(1);  // so stopping never waits on an idle connection
    // Binding happens before the thread starts, so port_ is final by the time Url() can be called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // stop() makes listen_after_bind return, which lets the join finish; destroying a thread that is
  // still joinable would end the process.
  ~PlayerRoutes() {
    server_.stop();
    thread_.join();
  }
  // Ends in a slash, while the routes start with one, so the exact targets checked in the tests
  // also prove that the client joins the two without doubling it.
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  struct Seen {
    std::string method, target, body, authorization;
  };
  // Returns a copy, since the server thread may append to the list as soon as the lock is
  // released.
  std::vector<Seen> Requests() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // Replaces a route's built-in answer from the next request on. The key is the path without its
  // query, so "/player/leaderboard" matches whatever parameters are sent. The login route never
  // looks here, and the ticket is still checked first.
  void SetAnswer(const std::string& path, std::string body) {
    std::lock_guard lock(mutex_);
    answers[path] = std::move(body);
  }

  std::string Ticket() {
    std::lock_guard lock(mutex_);
    return ticket_;
  }
  // Makes tickets handed out earlier count as expired: the next call carrying the old one gets a
  // 401.
  void SetTicket(std::string ticket) {
    std::lock_guard lock(mutex_);
    ticket_ = std::move(ticket);
  }
  std::map<std::string, std::string> answers;

 private:
  // Takes the lock itself, so a caller must not already hold mutex_.
  void Keep(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    seen_.push_back({req.method, req.target, req.body, req.get_header_value("Authorization")});
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<Seen> seen_;
  std::string ticket_ = std::string(64, 'c');
};

// Holds the HTTP client and the server for one test. The services are locals of the test bodies,
// so they are gone before http_, which they reach through a plain pointer.
class CritterPlayerServiceTest : public ::testing::Test {
 protected:
  CritterPlayerService MakeService(const std::string& url) {
    CritterPlayerService::Options options;
    options.baseUrl = url;
    options.titleId = "critter-test";
    options.timeoutSeconds = 10;
    options.http = &http_;
    return CritterPlayerService(options);
  }
  // Runs the game thread's queue until the reply came.
  template <class T>
  engine::ServiceResult<T> Await(const std::function<void(engine::PlayerService::Reply<T>)>& call) {
    std::optional<engine::ServiceResult<T>> got;
    call([&](engine::ServiceResult<T> result) { got = std::move(result); });
    EXPECT_FALSE(got) << "a reply must never come from inside the call";
    // Longer than the 10 second timeout in MakeService, so a stalled request comes back as the
    // client's own error before this wait gives up.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!got && std::chrono::steady_clock::now() < until) {
      // The reply runs inside this call, on the test thread, which is why got needs no lock.
      engine::MainThreadQueue::Instance().Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(got) << "no reply";
    // A missing reply becomes a failed result, so callers can go on checking ok() without reading
    // an empty optional.
    return got ? *got : engine::ServiceResult<T>::Failure("no reply");
  }
  // The id is a distinctive text so that a later test can search error messages for it.
  engine::ServiceResult<engine::PlayerLogin> Login(CritterPlayerService& service) {
    return Await<engine::PlayerLogin>([&](auto reply) { service.LoginWithCustomId("SecretCustomId012345", true, reply); });
  }

  platform::CurlHttpClient http_;
  PlayerRoutes routes_;
};

// Walks through the calls in a fixed order, which the indices into Requests() depend on: 0 login,
// 1 title data, 2 user data, 3 statistics, 4 display name, 5 leaderboard, 6 leaderboard around the
// player. Adding or moving a call shifts them.
TEST_F(CritterPlayerServiceTest, LoginThenEveryCallCarriesTheTicketAndReadsItsAnswer) {
  CritterPlayerService service = MakeService(routes_.Url());
  EXPECT_FALSE(service.IsLoggedIn());
  const auto login = Login(service);
  ASSERT_TRUE(login.ok()) << login.error;
  EXPECT_EQ(login.value->playerId, "00ff00ff00ff00ff");
  EXPECT_TRUE(login.value->newlyCreated);
  EXPECT_TRUE(service.IsLoggedIn());
  const json sent = json::parse(routes_.Requests().at(0).body);
  // Compares the whole object, so an extra or missing field fails as well as a wrong value.
  EXPECT_EQ(sent, json({{"titleId", "critter-test"}, {"customId", "SecretCustomId012345"}, {"createAccount", true}}));

  const auto title = Await<engine::PlayerService::TitleData>([&](auto r) { service.GetTitleData(r); });
  ASSERT_TRUE(title.ok()) << title.error;
  EXPECT_EQ(title.value->at("require_version_android"), "1.6");
  const auto user = Await<engine::PlayerService::UserData>([&](auto r) { service.GetUserData(r); });
  // Two layers are checked: the call succeeded, and the answer held user data.
  ASSERT_TRUE(user.ok() && user.value->has_value());
  EXPECT_EQ((*user.value)->at("leaderboard_ban").value, std::optional<std::string>("true"));

  const auto posted = Await<engine::ServiceDone>([&](auto r) {
    service.UpdateStatistics({{"TowerHeight_All", 52}, {"TowerHeight_Month", 52}}, r);
  });
  EXPECT_TRUE(posted.ok()) << posted.error;
  const auto named = Await<std::string>([&](auto r) { service.UpdateDisplayName("たろう", r); });
  // The server answers with a different name than the one sent, which proves the result is read
  // from the answer and not echoed from the argument.
  EXPECT_EQ(named.value, std::optional<std::string>("Taro"));

  const auto top = Await<engine::PlayerService::Board>([&](auto r) { service.GetLeaderboard("TowerHeight_All", 0, 100, r); });
  ASSERT_TRUE(top.ok()) << top.error;
  ASSERT_EQ(top.value->size(), 2u);
  EXPECT_EQ((*top.value)[0].displayName, std::optional<std::string>("Hana"));
  EXPECT_EQ((*top.value)[0].value, 1234);
  EXPECT_EQ((*top.value)[1].position, 1);
  EXPECT_FALSE((*top.value)[1].displayName) << "a player who never chose a name has none";
  const auto around = Await<engine::PlayerService::Board>([&](auto r) {
    service.GetLeaderboardAroundPlayer("TowerCount_Month", 13, r);
  });
  // An empty board is a success, not an error.
  EXPECT_TRUE(around.ok() && around.value->empty());

  const auto requests = routes_.Requests();
  // Starts at 1 because the login itself has no ticket to carry yet.
  for (size_t i = 1; i < requests.size(); ++i) EXPECT_EQ(requests[i].authorization, "Ticket " + routes_.Ticket());
  EXPECT_EQ(json::parse(requests[3].body), json::parse(R"({"statistics":[{"name":"TowerHeight_All","value":52},
                                                          {"name":"TowerHeight_Month","value":52}]})"));
  // The name must survive JSON encoding and transport as UTF-8.
  EXPECT_EQ(json::parse(requests[4].body)["displayName"], "たろう");
  EXPECT_EQ(requests[5].target, "/player/leaderboard?statistic=TowerHeight_All&start=0&max=100");
  EXPECT_EQ(requests[6].target, "/player/leaderboard/around?statistic=TowerCount_Month&max=13");
}

TEST_F(CritterPlayerServiceTest, RefusalsAndBrokenAnswersBecomeReadableErrors) {
  CritterPlayerService service = MakeService(routes_.Url());
  // Before any login nothing is sent.
  const auto early = Await<engine::PlayerService::TitleData>([&](auto r) { service.GetTitleData(r); });
  // The refusal is made locally, yet Await still requires it to come through the queue like any
  // other reply.
  EXPECT_FALSE(early.ok());
  EXPECT_TRUE(routes_.Requests().empty());

  ASSERT_TRUE(Login(service).ok());
  struct Case {
    const char* path;
    const char* answer;
  };
  // In turn: an object where a list belongs, a score of 2^32 that would become 0 if cut to 32
  // bits, a position given as text, and a body that is not JSON.
  const Case broken[] = {
      {"/player/leaderboard", R"({"entries":{}})"},
      {"/player/leaderboard", R"({"entries":[{"position":0,"playerId":"a","value":4294967296}]})"},
      {"/player/leaderboard", R"({"entries":[{"position":"0","playerId":"a","value":1}]})"},
      {"/player/leaderboard", "<html>"},
  };
  for (const Case& c : broken) {
    routes_.SetAnswer(c.path, c.answer);
    const auto board = Await<engine::PlayerService::Board>([&](auto r) { service.GetLeaderboard("TowerCount_All", 0, 100, r); });
    EXPECT_FALSE(board.ok()) << c.answer;
    // A malformed answer says nothing about the ticket, so it must not log the player out.
    EXPECT_TRUE(service.IsLoggedIn());
  }
  routes_.SetAnswer("/player/title-data", R"({"data":"x"})");
  EXPECT_FALSE((Await<engine::PlayerService::TitleData>([&](auto r) { service.GetTitleData(r); }).ok()));

  // The ticket runs out: the server's words come back, and the client counts as logged out.
  routes_.SetTicket(std::string(64, 'd'));
  const auto refused = Await<engine::ServiceDone>([&](auto r) { service.UpdateStatistics({{"TowerCount_All", 1}}, r); });
  ASSERT_FALSE(refused.ok());
  // Built from the status code and the "error" field of the JSON body.
  EXPECT_EQ(refused.error, "status 401: ticket expired");
  EXPECT_FALSE(service.IsLoggedIn());
}

TEST_F(CritterPlayerServiceTest, ALoginThatFailsLeavesTheClientLoggedOutAndTheIdOutOfTheReport) {
  // Options are filled in by hand because MakeService always uses the title the server accepts.
  CritterPlayerService::Options options;
  options.baseUrl = routes_.Url();
  options.titleId = "someone-else";
  options.http = &http_;
  CritterPlayerService other(options);
  const auto refused = Login(other);
  EXPECT_EQ(refused.error, "status 400: unknown title");
  EXPECT_FALSE(other.IsLoggedIn());

  // Nothing is expected to listen on port 1, so the connection fails and the error comes from the
  // transport instead of a server answer.
  CritterPlayerService down = MakeService("http://127.0.0.1:1");
  const auto unreachable = Login(down);
  EXPECT_FALSE(unreachable.ok());
  // Searches for the leading part of the id, so a shortened copy of it in the message would be
  // caught too.
  EXPECT_EQ(unreachable.error.find("SecretCustomId"), std::string::npos);
  EXPECT_FALSE(down.IsLoggedIn());

  // Without a base address there is nowhere to send, but the caller must still get a failed reply
  // instead of silence.
  CritterPlayerService noAddress = MakeService("");
  EXPECT_FALSE(Login(noAddress).ok());
}

}  // namespace
