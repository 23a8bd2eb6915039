#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "protocol/ScorePayloadCipher.h"
#include "server/DailyRankIndex.h"
#include "server/PasswordHasher.h"
#include "server/ScoreStore.h"
#include "server/ServerConfig.h"
#include "server/http/HttpResponse.h"

namespace critter_server {

using ServiceReply = HttpResponse;

// What each route does, apart from HTTP itself: checks the request, talks to the store and
// the rank boards, and builds the exact reply the game reads.
class ScoreService {
 public:
  using Params = std::multimap<std::string, std::string>;
  using Clock = std::function<std::int64_t()>;  // seconds since 1970-01-01 UTC

  // Without ranks given, the daily ranks are kept in this process.
  ScoreService(const ServerConfig& config, ScoreStore& store, Clock clock, DailyRanks* ranks = nullptr);

  ServiceReply Login(const Params& form);
  ServiceReply CreateUser(const std::string& jsonBody);
  ServiceReply CreateUpdate(const std::string& authorization, const std::string& jsonBody);
  ServiceReply DailyRank(const Params& query);
  ServiceReply Health();

  static std::int64_t DayOf(std::int64_t unixSeconds);

 private:
  std::string IssueTokenReply(const std::string& token) const;

  ServerConfig config_;
  ScoreStore& store_;
  Clock clock_;
  ScorePayloadCipher cipher_;
  PasswordHasher hasher_;
  std::unique_ptr<DailyRankIndex> localRanks_;
  DailyRanks& ranks_;
};

}  // namespace critter_server
