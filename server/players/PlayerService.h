#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "server/ScoreService.h"
#include "server/ScoreStore.h"
#include "server/ServerConfig.h"
#include "server/players/LeaderboardIndex.h"
#include "server/players/PlayerStore.h"
#include "server/players/StatisticCatalog.h"

namespace critter_server {

// The player service behind the /player routes, the public board routes and the page: logins
// with a custom identifier, session tickets, title and user data, statistics, display names
// and the boards. Transport-neutral: each call takes the request's parts and returns the reply.
class PlayerService {
 public:
  using Params = std::multimap<std::string, std::string>;
  using Clock = std::function<std::int64_t()>;  // seconds since 1970-01-01 UTC
  // Makes the shared boards; without one they are kept in this process.
  using BoardsFactory =
      std::function<std::unique_ptr<Leaderboards>(PlayerStore&, const StatisticCatalog&, const Clock&)>;

  // Loads the boards from the store before it returns.
  PlayerService(const ServerConfig& config, PlayerStore& players, ScoreStore& scores, Clock clock = nullptr,
                const BoardsFactory& boards = nullptr);

  ServiceReply Login(const std::string& jsonBody);
  ServiceReply TitleData(const std::string& authorization);
  ServiceReply UserData(const std::string& authorization);
  ServiceReply PostStatistics(const std::string& authorization, const std::string& jsonBody);
  ServiceReply SetDisplayName(const std::string& authorization, const std::string& jsonBody);
  ServiceReply Leaderboard(const std::string& authorization, const Params& query);
  ServiceReply LeaderboardAround(const std::string& authorization, const Params& query);

  // No login: the top of a board without player ids, and today's score-server bests.
  ServiceReply PublicLeaderboard(const std::string& statistic, const Params& query);
  ServiceReply PublicDailyBests(const std::string& mode, const std::string& kind, const Params& query);
  ServiceReply Page() const;

  Leaderboards& Index() { return *index_; }
  // What the store keeps of a custom identifier.
  static Sha256Digest HashCustomId(const std::string& customId);

 private:
  std::optional<PlayerRecord> Authenticate(const std::string& authorization);
  std::optional<std::size_t> StatisticOf(const Params& query, std::string* error) const;

  PlayerConfig config_;
  PlayerStore& players_;
  ScoreStore& scores_;
  Clock clock_;
  StatisticCatalog catalog_;
  std::unique_ptr<Leaderboards> index_;
};

}  // namespace critter_server
