/*
 * Turns each player operation into one HTTP request and its JSON answer into a typed result. A
 * login stores a ticket in a session object shared with the request callbacks, and the other
 * operations go through SendWithTicket, which attaches that ticket and sorts answers into success
 * and failure. Bodies are parsed without exceptions and checked field by field before use, so a
 * malformed answer becomes a failure report. A login has to succeed before the other calls can
 * reach the server.
 */
#include "platform/services/CritterPlayerService.h"

#include <cctype>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/services/BuildConfig.h"
#include "engine/time/MainThreadQueue.h"

namespace platform {

using engine::BoardEntry;
using engine::HttpRequest;
using engine::HttpResponse;
using nlohmann::json;

// Kept behind a shared pointer because request callbacks capture it: an answer that arrives after
// the service is destroyed still has a valid place to write. An empty ticket means logged out.
struct CritterPlayerService::Session {
  std::string ticket;
};

namespace {

// Counted in bytes of the server's text; the "status ..." prefix comes on top.
constexpr std::size_t kReportedErrorBytes = 200;

// Invalid UTF-8 in a value, for instance in a player's name, is replaced; the library's default
// handler would throw instead.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// The server's own words for a refusal, bounded and on one line, else the bare status.
std::string FailureReport(const HttpResponse& response) {
  // A transport error comes first, since there is then no server answer worth quoting.
  if (!response.error.empty()) return response.error;
  std::string report = "status " + std::to_string(response.status);
  // Parsing without exceptions gives a discarded value for bad JSON, which fails is_object and
  // leaves just the status. A 403 with {"error":"name taken"} reads "status 403: name taken".
  const json body = json::parse(response.body, nullptr, false);
  if (body.is_object() && body.contains("error") && body["error"].is_string()) {
    std::string text = body["error"].get<std::string>().substr(0, kReportedErrorBytes);
    for (char& c : text) {
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    report += ": " + text;
  }
  return report;
}

// Reads through 64 bits and checks the range, so 3000000000 is rejected instead of wrapping to a
// negative number. A value written as 3.0 is a float to the parser and is rejected too.
std::optional<int32_t> Int32(const json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  const auto wide = value.get<int64_t>();
  if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(wide);
}

// All or nothing: one bad row discards the whole board, so callers never show a ranking with
// silent gaps. An empty entries array is valid and gives an empty board. A missing name is no
// error and leaves displayName unset.
std::optional<engine::PlayerService::Board> ParseBoard(const std::string& text) {
  const json body = json::parse(text, nullptr, false);
  if (!body.is_object() || !body.contains("entries") || !body["entries"].is_array()) return std::nullopt;
  engine::PlayerService::Board board;
  for (const json& entry : body["entries"]) {
    if (!entry.is_object()) return std::nullopt;
    BoardEntry row;
    const auto position = entry.contains("position") ? Int32(entry["position"]) : std::nullopt;
    const auto value = entry.contains("value") ? Int32(entry["value"]) : std::nullopt;
    if (!position || !value || !entry.contains("playerId") || !entry["playerId"].is_string()) return std::nullopt;
    row.position = *position;
    row.value = *value;
    row.playerId = entry["playerId"].get<std::string>();
    // The server sends "" for a player who never chose a name.
    if (entry.contains("displayName") && entry["displayName"].is_string() &&
        !entry["displayName"].get<std::string>().empty()) {
      row.displayName = entry["displayName"].get<std::string>();
    }
    board.push_back(std::move(row));
  }
  return board;
}

// Shared by both leaderboard calls. Exactly one of `reply` and `fail` runs for each text, and both
// must lead to the same caller.
std::function<void(const std::string&)> BoardAnswer(engine::PlayerService::Reply<engine::PlayerService::Board> reply,
                                                   std::function<void(std::string)> fail) {
  return [reply = std::move(reply), fail = std::move(fail)](const std::string& text) {
    auto board = ParseBoard(text);
    if (!board) return fail("malformed leaderboard");
    reply(engine::ServiceResult<engine::PlayerService::Board>::Success(std::move(*board)));
  };
}

// Takes a copy of the reply into the queue, so the caller's own object may be gone by the time it
// runs.
template <class T>
void AnswerLater(const engine::PlayerService::Reply<T>& reply, std::string report) {
  engine::MainThreadQueue::Instance().Post(
      [reply, report = std::move(report)] { reply(engine::ServiceResult<T>::Failure(report)); });
}

// Wraps a typed reply as a plain report handler, which lets SendWithTicket stay free of the result
// type.
template <class T>
std::function<void(std::string)> FailTo(engine::PlayerService::Reply<T> reply) {
  return [reply = std::move(reply)](std::string report) { reply(engine::ServiceResult<T>::Failure(std::move(report))); };
}

}  // namespace

// Each path begins with a slash, so trailing ones are removed here, repeated ones included, to
// avoid a double slash in the joined address. An empty address stays empty and makes later calls
// fail.
CritterPlayerService::CritterPlayerService(Options options)
    : options_(std::move(options)), session_(std::make_shared<Session>()) {
  while (!options_.baseUrl.empty() && options_.baseUrl.back() == '/') options_.baseUrl.pop_back();
}

CritterPlayerService::Options CritterPlayerService::OptionsFromBuildConfig() {
  const engine::BuildConfig& config = engine::BuildConfig::Instance();
  Options options;
  // One server serves both by default: the service address is only set when it lives elsewhere.
  options.baseUrl = config.GetString("leaderboardServiceUrl", "");
  if (options.baseUrl.empty()) options.baseUrl = config.GetString("scoreServerBaseUrl", "");
  options.titleId = config.GetString("leaderboardTitleId", "");
  return options;
}

// Tells only whether a ticket is held. One the server has already dropped still counts until a
// call comes back with 401.
bool CritterPlayerService::IsLoggedIn() const { return !session_->ticket.empty(); }

// The result may be null, so callers test it before sending.
engine::HttpClient* CritterPlayerService::Http() const {
  return options_.http ? options_.http : engine::HttpClient::Default();
}

HttpRequest CritterPlayerService::Request(const std::string& method, const std::string& path) const {
  HttpRequest request;
  request.method = method;
  request.url = options_.baseUrl + path;
  request.timeoutSeconds = options_.timeoutSeconds;
  if (method == "POST") request.headers.push_back({"Content-Type", "application/json"});
  return request;
}

// Does not go through SendWithTicket, as no ticket exists yet. A failed or malformed login leaves
// an earlier ticket in place.
void CritterPlayerService::LoginWithCustomId(const std::string& customId, bool createAccount,
                                             Reply<engine::PlayerLogin> reply) {
  engine::HttpClient* http = Http();
  if (!http || options_.baseUrl.empty()) {
    AnswerLater(reply, "the player service has no address");
    return;
  }
  HttpRequest request = Request("POST", "/player/login");
  request.body = Dump({{"titleId", options_.titleId}, {"customId", customId}, {"createAccount", createAccount}});
  http->Send(std::move(request), [session = session_, reply = std::move(reply)](HttpResponse response) {
    if (!response.ok()) {
      reply(engine::ServiceResult<engine::PlayerLogin>::Failure(FailureReport(response)));
      return;
    }
    const json body = json::parse(response.body, nullptr, false);
    // An empty ticket is refused as malformed because the session uses the empty string to mean
    // logged out.
    if (!body.is_object() || !body.contains("playerId") || !body["playerId"].is_string() ||
        !body.contains("sessionTicket") || !body["sessionTicket"].is_string() ||
        body["sessionTicket"].get<std::string>().empty()) {
      reply(engine::ServiceResult<engine::PlayerLogin>::Failure("malformed login answer"));
      return;
    }
    // Stored before the reply runs, so the reply can start ticketed calls at once.
    session->ticket = body["sessionTicket"].get<std::string>();
    engine::PlayerLogin login;
    login.playerId = body["playerId"].get<std::string>();
    // Optional: a missing or non-boolean flag counts as false and does not fail the login.
    login.newlyCreated = body.contains("newlyCreated") && body["newlyCreated"].is_boolean() &&
                         body["newlyCreated"].get<bool>();
    reply(engine::ServiceResult<engine::PlayerLogin>::Success(std::move(login)));
  });
}

void CritterPlayerService::SendWithTicket(const std::string& method, const std::string& path, std::string body,
                                          std::function<void(const std::string&)> onAnswer,
                                          std::function<void(std::string)> onFailure) {
  engine::HttpClient* http = Http();
  // A missing client, address or ticket all give the same "not logged in" report.
  if (!http || options_.baseUrl.empty() || session_->ticket.empty()) {
    engine::MainThreadQueue::Instance().Post([onFailure = std::move(onFailure)] { onFailure("not logged in"); });
    return;
  }
  HttpRequest request = Request(method, path);
  request.headers.push_back({"Authorization", "Ticket " + session_->ticket});
  request.body = std::move(body);
  // Remembers which ticket this request carried. If a call sent with ticket A gets its 401 after a
  // new login stored B, the comparison fails and B survives. On a match the ticket is cleared
  // before onFailure runs, so the handler already sees a logged-out client.
  const std::string sentTicket = session_->ticket;
  http->Send(std::move(request), [session = session_, sentTicket, onAnswer = std::move(onAnswer),
                                  onFailure = std::move(onFailure)](HttpResponse response) {
    // A refused ticket is over; a newer login's ticket is kept.
    if (response.error.empty() && response.status == 401 && session->ticket == sentTicket) session->ticket.clear();
    if (!response.ok()) {
      onFailure(FailureReport(response));
      return;
    }
    onAnswer(response.body);
  });
}

void CritterPlayerService::GetTitleData(Reply<TitleData> reply) {
  // Built from a copy of the reply, because both the answer handler and the failure path need one;
  // only one of them ends up calling it.
  auto fail = FailTo(reply);
  SendWithTicket("GET", "/player/title-data", "", [reply, fail](const std::string& text) {
    const json body = json::parse(text, nullptr, false);
    if (!body.is_object() || !body.contains("data") || !body["data"].is_object()) return fail("malformed title data");
    TitleData data;
    for (const auto& [key, value] : body["data"].items()) {
      // Entries that are not strings are skipped, and the rest are still delivered.
      if (value.is_string()) data[key] = value.get<std::string>();
    }
    reply(engine::ServiceResult<TitleData>::Success(std::move(data)));
  }, fail);
}

void CritterPlayerService::GetUserData(Reply<UserData> reply) {
  auto fail = FailTo(reply);
  SendWithTicket("GET", "/player/user-data", "", [reply, fail](const std::string& text) {
    const json body = json::parse(text, nullptr, false);
    if (!body.is_object()) return fail("malformed user data");
    // No data is a success with an empty optional, which callers can tell apart from a player
    // whose data is an empty object.
    if (!body.contains("data") || body["data"].is_null()) {
      reply(engine::ServiceResult<UserData>::Success(std::nullopt));
      return;
    }
    if (!body["data"].is_object()) return fail("malformed user data");
    std::map<std::string, engine::UserDataRecord> data;
    for (const auto& [key, record] : body["data"].items()) {
      engine::UserDataRecord entry;
      if (record.is_object() && record.contains("value") && record["value"].is_string()) {
        entry.value = record["value"].get<std::string>();
      }
      // Unlike in title data, a key whose record has no string value is kept, with a default
      // record.
      data[key] = std::move(entry);
    }
    reply(engine::ServiceResult<UserData>::Success(std::move(data)));
  }, fail);
}

void CritterPlayerService::UpdateStatistics(std::vector<engine::StatisticValue> statistics,
                                            Reply<engine::ServiceDone> reply) {
  // Starts as an array so that an empty list is sent as [] and not as null.
  json list = json::array();
  for (const auto& statistic : statistics) list.push_back({{"name", statistic.name}, {"value", statistic.value}});
  auto fail = FailTo(reply);
  SendWithTicket("POST", "/player/statistics", Dump({{"statistics", list}}), [reply](const std::string&) {
    reply(engine::ServiceResult<engine::ServiceDone>::Success({}));
  }, fail);
}

// Replies with the name the server returns, not the one passed in, so callers should display the
// reply's value.
void CritterPlayerService::UpdateDisplayName(const std::string& name, Reply<std::string> reply) {
  auto fail = FailTo(reply);
  SendWithTicket("POST", "/player/display-name", Dump({{"displayName", name}}), [reply, fail](const std::string& text) {
    const json body = json::parse(text, nullptr, false);
    if (!body.is_object() || !body.contains("displayName") || !body["displayName"].is_string()) {
      return fail("malformed display-name answer");
    }
    reply(engine::ServiceResult<std::string>::Success(body["displayName"].get<std::string>()));
  }, fail);
}

void CritterPlayerService::GetLeaderboard(const std::string& statistic, int start, int maxRows, Reply<Board> reply) {
  auto fail = FailTo(reply);
  // The statistic name is encoded since it may hold characters that have a meaning in a query; the
  // numbers need no encoding. Neither number is range-checked here.
  const std::string path = "/player/leaderboard?statistic=" + engine::HttpClient::QueryValue(statistic) +
                           "&start=" + std::to_string(start) + "&max=" + std::to_string(maxRows);
  SendWithTicket("GET", path, "", BoardAnswer(reply, fail), fail);
}

void CritterPlayerService::GetLeaderboardAroundPlayer(const std::string& statistic, int maxRows, Reply<Board> reply) {
  auto fail = FailTo(reply);
  const std::string path =
      "/player/leaderboard/around?statistic=" + engine::HttpClient::QueryValue(statistic) + "&max=" + std::to_string(maxRows);
  SendWithTicket("GET", path, "", BoardAnswer(reply, fail), fail);
}

}  // namespace platform
