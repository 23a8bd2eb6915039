#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "server/ServerTestKit.h"

namespace server_test {

inline const std::string kTitleId = "critterstack-local";

// Speaks the player service's routes as the game's client does.
class PlayerClient {
 public:
  explicit PlayerClient(int port);

  Reply Login(const std::string& customId, bool createAccount = true, const std::string& titleId = kTitleId);
  Reply Get(const std::string& pathAndQuery, const std::string& authorization = "");
  Reply Post(const std::string& path, const std::string& body, const std::string& authorization = "");

 private:
  httplib::Client http_;
};

// A logged-in player: its ids and the Authorization header value for its ticket.
struct LoggedIn {
  std::string playerId;
  std::string auth;
};
LoggedIn LogInNew(PlayerClient& client, const std::string& customId);

struct Stat {
  std::string name;
  long long value;
};
std::string StatisticsBody(const std::vector<Stat>& stats);
Reply PostStats(PlayerClient& client, const LoggedIn& player, const std::vector<Stat>& stats);
Reply SetName(PlayerClient& client, const LoggedIn& player, const std::string& name);

nlohmann::json JsonOf(const Reply& reply);
// (displayName, value) of each entry, in order, for compact comparisons.
std::vector<std::pair<std::string, int>> NamesAndValues(const Reply& listing);

}  // namespace server_test
