/*
 * Sends the player service's HTTP requests to a server on the loopback interface and hands the
 * answers back as Reply values or JSON. Login goes through Post, and both Get and Post end in
 * From, which also covers a request that got no answer. LogInNew turns a login into the header
 * value that PostStats and SetName pass on.
 */
#include "server/players/PlayerClient.h"

namespace server_test {
namespace {

// A failed connection or timeout has no response to read, so it becomes a default Reply and the
// caller's status check fails instead of the program.
Reply From(const httplib::Result& res) {
  if (!res) return Reply{};
  return Reply{res->status, res->body};
}

// An empty authorization sends no header at all, which is how tests ask for a route anonymously.
httplib::Headers AuthHeaders(const std::string& authorization) {
  httplib::Headers headers;
  if (!authorization.empty()) headers.emplace("Authorization", authorization);
  return headers;
}

}  // namespace

PlayerClient::PlayerClient(int port) : http_("127.0.0.1", port) {
  http_.set_connection_timeout(5, 0);
  http_.set_read_timeout(30, 0);
  http_.set_keep_alive(true);
}

Reply PlayerClient::Login(const std::string& customId, bool createAccount, const std::string& titleId) {
  const nlohmann::json body{{"titleId", titleId}, {"customId", customId}, {"createAccount", createAccount}};
  return Post("/player/login", body.dump());
}

Reply PlayerClient::Get(const std::string& pathAndQuery, const std::string& authorization) {
  return From(http_.Get(pathAndQuery.c_str(), AuthHeaders(authorization)));
}

Reply PlayerClient::Post(const std::string& path, const std::string& body, const std::string& authorization) {
  return From(http_.Post(path.c_str(), AuthHeaders(authorization), body, "application/json"));
}

LoggedIn LogInNew(PlayerClient& client, const std::string& customId) {
  const Reply reply = client.Login(customId);
  const nlohmann::json doc = JsonOf(reply);
  // A refused login has neither field, so the result is an empty id and the bare "Ticket " prefix.
  return LoggedIn{doc.value("playerId", ""), "Ticket " + doc.value("sessionTicket", "")};
}

std::string StatisticsBody(const std::vector<Stat>& stats) {
  nlohmann::json list = nlohmann::json::array();
  for (const Stat& s : stats) list.push_back({{"name", s.name}, {"value", s.value}});
  return nlohmann::json{{"statistics", list}}.dump();
}

Reply PostStats(PlayerClient& client, const LoggedIn& player, const std::vector<Stat>& stats) {
  return client.Post("/player/statistics", StatisticsBody(stats), player.auth);
}

Reply SetName(PlayerClient& client, const LoggedIn& player, const std::string& name) {
  return client.Post("/player/display-name", nlohmann::json{{"displayName", name}}.dump(), player.auth);
}

// A body that does not parse becomes an empty object, so lookups with defaults still work.
nlohmann::json JsonOf(const Reply& reply) {
  try {
    return nlohmann::json::parse(reply.body);
  } catch (const nlohmann::json::exception&) {
    return nlohmann::json::object();
  }
}

std::vector<std::pair<std::string, int>> NamesAndValues(const Reply& listing) {
  std::vector<std::pair<std::string, int>> rows;
  // A reply without entries gives no rows; "?" and -1 mark fields an entry lacks.
  for (const auto& entry : JsonOf(listing).value("entries", nlohmann::json::array())) {
    rows.emplace_back(entry.value("displayName", "?"), entry.value("value", -1));
  }
  return rows;
}

}  // namespace server_test
