#pragma once

#include <memory>
#include <string>

#include "engine/services/HttpClient.h"
#include "engine/services/PlayerService.h"

namespace platform {

// The desktop binding of the player service: an HTTP client of critter-server's /player routes.
// The login answers a session ticket that every later call carries; an answer of 401 means the
// ticket is gone, so the client counts as logged out again and the next title start logs in.
// Replies come through the HTTP client's completions (the game thread); a call that cannot be
// sent at all is answered through the main-thread queue, never from inside the call.
// The custom identifier and the ticket are never logged or put into an error report.
class CritterPlayerService : public engine::PlayerService {
 public:
  struct Options {
    std::string baseUrl;   // "http://127.0.0.1:8787"; a trailing slash is ignored
    std::string titleId;
    double timeoutSeconds = 30.0;
    engine::HttpClient* http = nullptr;  // nullptr = engine::HttpClient::Default() at each call
  };

  explicit CritterPlayerService(Options options);

  // From the build settings: leaderboardServiceUrl (scoreServerBaseUrl when empty) and
  // leaderboardTitleId.
  static Options OptionsFromBuildConfig();

  bool IsLoggedIn() const override;
  void LoginWithCustomId(const std::string& customId, bool createAccount, Reply<engine::PlayerLogin> reply) override;
  void GetTitleData(Reply<TitleData> reply) override;
  void GetUserData(Reply<UserData> reply) override;
  void UpdateStatistics(std::vector<engine::StatisticValue> statistics, Reply<engine::ServiceDone> reply) override;
  void UpdateDisplayName(const std::string& name, Reply<std::string> reply) override;
  void GetLeaderboard(const std::string& statistic, int start, int maxRows, Reply<Board> reply) override;
  void GetLeaderboardAroundPlayer(const std::string& statistic, int maxRows, Reply<Board> reply) override;

 private:
  struct Session;
  using Parse = std::function<void(const engine::HttpResponse&)>;

  // Sends one call that needs the ticket; `onAnswer` sees only a 2xx answer, every failure goes
  // to `onFailure` with a readable report.
  void SendWithTicket(const std::string& method, const std::string& path, std::string body,
                      std::function<void(const std::string& body)> onAnswer,
                      std::function<void(std::string report)> onFailure);
  engine::HttpRequest Request(const std::string& method, const std::string& path) const;
  engine::HttpClient* Http() const;

  Options options_;
  std::shared_ptr<Session> session_;
};

}  // namespace platform
