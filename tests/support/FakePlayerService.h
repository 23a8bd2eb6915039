/*
 * Stands in for the online player service, so a test decides when and how a request is answered. A
 * request adds an entry to the call log and parks its reply in the list for its kind; nothing is
 * answered until the test uses a helper or invokes a parked reply itself. Log entries stay after
 * the answer, while a reply leaves its list when a helper uses it. Replies run synchronously
 * inside the helper, on the test's own stack.
 */
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/PlayerService.h"

// A player service that keeps every call and its reply; a test answers the calls by hand, in any
// order, or leaves them open. Installs itself as the app's service while it lives.
class FakePlayerService : public engine::PlayerService {
 public:
  struct Call {
    std::string operation;  // "login", "titleData", "userData", "statistics", "displayName", "top", "around"
    std::string text;       // the custom id, the name or the statistic asked for
    int start = 0;
    int maxRows = 0;
    bool createAccount = false;
    std::vector<engine::StatisticValue> statistics;
  };

  FakePlayerService() { engine::PlayerService::SetDefault(this); }
  ~FakePlayerService() override {
    // Unregisters only itself: if another service has been installed since, that one stays.
    if (engine::PlayerService::Default() == this) engine::PlayerService::SetDefault(nullptr);
  }

  // A test may set this directly to start logged in. AnswerLogin turns it on; FailLogin leaves it
  // as it was.
  bool loggedIn = false;
  std::vector<Call> calls;

  bool IsLoggedIn() const override { return loggedIn; }
  void LoginWithCustomId(const std::string& customId, bool createAccount, Reply<engine::PlayerLogin> reply) override {
    Call call = Make("login", customId);
    call.createAccount = createAccount;
    calls.push_back(call);
    logins.push_back(std::move(reply));
  }
  void GetTitleData(Reply<TitleData> reply) override {
    calls.push_back(Make("titleData"));
    titleData.push_back(std::move(reply));
  }
  void GetUserData(Reply<UserData> reply) override {
    calls.push_back(Make("userData"));
    userData.push_back(std::move(reply));
  }
  void UpdateStatistics(std::vector<engine::StatisticValue> statistics, Reply<engine::ServiceDone> reply) override {
    Call call = Make("statistics");
    call.statistics = std::move(statistics);
    calls.push_back(call);
    posts.push_back(std::move(reply));
  }
  void UpdateDisplayName(const std::string& name, Reply<std::string> reply) override {
    calls.push_back(Make("displayName", name));
    names.push_back(std::move(reply));
  }
  void GetLeaderboard(const std::string& statistic, int start, int maxRows, Reply<Board> reply) override {
    calls.push_back(Make("top", statistic, start, maxRows));
    boards.push_back(std::move(reply));
  }
  void GetLeaderboardAroundPlayer(const std::string& statistic, int maxRows, Reply<Board> reply) override {
    calls.push_back(Make("around", statistic, 0, maxRows));
    // Shares one list with GetLeaderboard, so AnswerBoard and FailBoard take the oldest listing of
    // either kind. With a "top" and then an "around" open, the first answer goes to "top".
    boards.push_back(std::move(reply));
  }

  // Returns copies in call order, answered calls included, so the size counts how often the
  // operation was requested.
  std::vector<Call> CallsOf(const std::string& operation) const {
    std::vector<Call> found;
    for (const Call& call : calls) {
      if (call.operation == operation) found.push_back(call);
    }
    return found;
  }

  // Answers the oldest open call of a kind.
  void AnswerLogin(const std::string& playerId) {
    // Set before the reply runs, so code in the callback that asks IsLoggedIn already sees true.
    loggedIn = true;
    Pop(logins)(engine::ServiceResult<engine::PlayerLogin>::Success({playerId, false}));
  }
  void FailLogin(const std::string& report) { Pop(logins)(engine::ServiceResult<engine::PlayerLogin>::Failure(report)); }
  void AnswerTitleData(TitleData data) { Pop(titleData)(engine::ServiceResult<TitleData>::Success(std::move(data))); }
  void AnswerUserData(UserData data) { Pop(userData)(engine::ServiceResult<UserData>::Success(std::move(data))); }
  void AnswerBoard(Board board) { Pop(boards)(engine::ServiceResult<Board>::Success(std::move(board))); }
  void FailBoard(const std::string& report) { Pop(boards)(engine::ServiceResult<Board>::Failure(report)); }
  // Answers the newest open listing (a later one overtaking an earlier one).
  void AnswerNewestBoard(Board board) {
    if (boards.empty()) throw std::logic_error("no listing open");
    auto reply = std::move(boards.back());
    // Removed before it is invoked, because the callback may request another listing and so change
    // this list.
    boards.pop_back();
    reply(engine::ServiceResult<Board>::Success(std::move(board)));
  }

  std::vector<Reply<engine::PlayerLogin>> logins;
  std::vector<Reply<TitleData>> titleData;
  std::vector<Reply<UserData>> userData;
  // Statistics posts and name changes have no answering helper; a test takes their replies from
  // these two lists.
  std::vector<Reply<engine::ServiceDone>> posts;
  std::vector<Reply<std::string>> names;
  std::vector<Reply<Board>> boards;

 private:
  static Call Make(std::string operation, std::string text = "", int start = 0, int maxRows = 0) {
    Call call;
    call.operation = std::move(operation);
    call.text = std::move(text);
    call.start = start;
    call.maxRows = maxRows;
    return call;
  }
  // Takes out the oldest reply and erases it before the caller invokes it, so a callback can
  // safely add new calls to the same list. With nothing open it throws, which fails the test at
  // the wrong assumption.
  template <class R>
  static R Pop(std::vector<R>& open) {
    if (open.empty()) throw std::logic_error("no such call open");
    R reply = std::move(open.front());
    open.erase(open.begin());
    return reply;
  }
};
