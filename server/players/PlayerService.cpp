/*
 * Answers player requests by checking the input, calling the store and the boards, and shaping the
 * result as JSON. Calls made under a session ticket go through Authenticate before their body or
 * query is looked at, and the row id it yields is what later calls use. Writes go to the store
 * first and then to the boards held in index_, so a failed store call that throws leaves the
 * boards untouched. Ranked reads call SyncModeration and then ask index_ for rows, whereas the
 * daily bests come straight from the score store. Bad input comes back as an error reply and not
 * as an exception.
 */
#include "server/players/PlayerService.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>

#include "server/FieldRules.h"
#include "server/JsonFields.h"
#include "server/SessionToken.h"
#include "server/StrictJson.h"
#include "server/http/ServiceUnavailable.h"
#include "server/players/PlayerFieldRules.h"
#include "server/web/LeaderboardPage.h"

namespace critter_server {
namespace {

constexpr std::size_t kMaxTopRows = 100;
constexpr std::size_t kMaxAroundRows = 13;
constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::string_view kTicketScheme = "Ticket ";

std::int64_t SystemClock() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

ServiceReply Json(const nlohmann::ordered_json& doc) {
  // Every stored text was checked as UTF-8 on the way in; replace keeps a stray byte from
  // turning a listing into a 500.
  return ServiceReply{200, doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json"};
}

ServiceReply Unauthorized() { return ServiceReply::Error(401, "a valid session ticket is required"); }

// The value of a parameter given exactly once; *repeated tells a repeat from an absence.
std::optional<std::string> Single(const PlayerService::Params& params, const std::string& key, bool* repeated) {
  // Params is a multimap, so "?max=5&max=9" arrives as two entries; returning nothing avoids
  // silently picking one of them.
  const auto count = params.count(key);
  *repeated = count > 1;
  if (count != 1) return std::nullopt;
  return params.find(key)->second;
}

// A whole number from min to max, or fallback when the parameter is absent.
std::optional<std::int64_t> Bounded(const PlayerService::Params& query, const std::string& key,
                                    std::int64_t fallback, std::int64_t min, std::int64_t max, std::string* error) {
  // On failure *error is overwritten and nothing is returned; on success *error is left as it was,
  // so several calls can share one string.
  bool repeated = false;
  const auto text = Single(query, key, &repeated);
  // A repeated parameter also leaves text empty and so takes the fallback here; the check of
  // repeated on the next line is what refuses it. The fallback must fit an int.
  const auto value = text ? FieldRules::ParseInt(*text) : std::optional<int>(static_cast<int>(fallback));
  if (repeated || !value || *value < min || *value > max) {
    *error = key + " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    return std::nullopt;
  }
  return *value;
}

// Key order in the output follows the order of insertion, because ordered_json keeps it. Without
// withPlayerIds the key is left out entirely rather than sent empty.
nlohmann::ordered_json Entries(const std::vector<LeaderboardEntry>& rows, bool withPlayerIds) {
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (const LeaderboardEntry& row : rows) {
    nlohmann::ordered_json entry{{"position", row.position}};
    if (withPlayerIds) entry["playerId"] = row.playerId;
    entry["displayName"] = row.displayName;
    entry["value"] = row.value;
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Gives the UTC calendar day: 86399 is still 1970-01-01 and 86400 is 1970-01-02. floor rounds
// towards the past, so times before 1970 land on the right day too.
std::string IsoDate(std::int64_t unixSeconds) {
  using namespace std::chrono;
  const year_month_day date(floor<days>(sys_seconds(seconds(unixSeconds))));
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

}  // namespace

// index_ is built from the members catalog_ and clock_, not from the parameters: clock has been
// moved from by then, and the boards may keep references to what they are given. Both members, and
// config_ before them, must therefore stay declared ahead of index_ in the class.
PlayerService::PlayerService(const ServerConfig& config, PlayerStore& players, ScoreStore& scores, Clock clock,
                             const BoardsFactory& boards)
    : config_(config.players),
      players_(players),
      scores_(scores),
      clock_(clock ? std::move(clock) : SystemClock),
      catalog_(config_.statistics),
      index_(boards ? boards(players_, catalog_, clock_)
                    : std::make_unique<LeaderboardIndex>(players_, catalog_, clock_)) {
  try {
    // Only ServiceUnavailable is tolerated here; another exception leaves the constructor, and the
    // service does not start.
    index_->Warm();
  } catch (const ServiceUnavailable& e) {
    // The shared boards are down: the routes that need them answer 503 until they are back.
    std::fprintf(stderr, "critter-server: boards not loaded yet: %s\n", e.what());
  }
}

Sha256Digest PlayerService::HashCustomId(const std::string& customId) {
  // Identifiers are looked up by digest, so no salt; the game's carry about 119 random bits.
  return SessionToken::Hash("critter-custom-id:" + customId);
}

// Turns the header into a player, or nothing when the header holds no ticket or the store finds no
// session. The store is searched by the ticket's hash, so the ticket itself is not passed on.
std::optional<PlayerRecord> PlayerService::Authenticate(const std::string& authorization) {
  const auto ticket = SessionToken::FromAuthorization(authorization, kTicketScheme);
  if (!ticket) return std::nullopt;
  // The age limit is worked out at each request from the current setting. With 24 hours the bound
  // is now minus 86400 seconds.
  const std::int64_t oldestValid = clock_() - config_.sessionTicketLifetimeHours * kSecondsPerHour;
  return players_.FindPlayerBySession(SessionToken::Hash(*ticket), oldestValid);
}

// Finds or creates the player for a custom identifier and issues a new ticket. The body is checked
// completely before the store is touched, and an absent createAccount counts as false.
ServiceReply PlayerService::Login(const std::string& jsonBody) {
  const auto doc = StrictJson::ParseObject(jsonBody);
  if (!doc) return ServiceReply::Error(400, "body must be a JSON object with each key once");
  const auto titleId = JsonFields::String(*doc, "titleId");
  const auto customId = JsonFields::String(*doc, "customId");
  const auto create = doc->find("createAccount");
  if (!titleId || !customId) return ServiceReply::Error(400, "titleId and customId must be strings");
  if (create != doc->end() && !create->is_boolean()) return ServiceReply::Error(400, "createAccount must be true or false");
  if (*titleId != config_.titleId) return ServiceReply::Error(400, "this server does not serve that titleId");
  if (!PlayerFieldRules::IsCustomId(*customId)) return ServiceReply::Error(400, "customId must be 1-100 visible ASCII characters");

  // The plain ticket exists only in this call and in the reply; the store receives its hash, so a
  // lost ticket can't be looked up again and the player has to log in anew.
  const std::string ticket = SessionToken::Generate();
  PlayerLogin login;
  login.customIdHash = HashCustomId(*customId);
  login.createAccount = create != doc->end() && create->get<bool>();
  // A candidate id is sent with each login because it isn't known here whether the player exists.
  // The reply uses the id in the store's result, not this one.
  login.newPlayerId = SessionToken::Generate().substr(0, 16);  // 64 random bits
  login.ticketHash = SessionToken::Hash(ticket);
  login.now = clock_();
  login.keepSessions = config_.maxSessionsPerPlayer;
  const auto result = players_.LogIn(login);
  if (!result) return ServiceReply::Error(404, "no player has this customId");
  // A new player must be made known to the boards, which hold ids and names of their own, before
  // posts can put that player on one.
  if (result->newlyCreated) index_->AddPlayer(result->player);
  return Json({{"playerId", result->player.playerId}, {"sessionTicket", ticket}, {"newlyCreated", result->newlyCreated}});
}

ServiceReply PlayerService::TitleData(const std::string& authorization) {
  if (!Authenticate(authorization)) return Unauthorized();
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  for (const auto& [key, value] : players_.TitleData()) data[key] = value;
  return Json({{"data", data}});
}

ServiceReply PlayerService::UserData(const std::string& authorization) {
  const auto player = Authenticate(authorization);
  if (!player) return Unauthorized();
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  // Each value is wrapped in an object, giving {"key": {"value": "text"}}, unlike title data,
  // which maps keys straight to their text.
  for (const auto& [key, value] : players_.UserData(player->id)) data[key] = {{"value", value}};
  return Json({{"data", data}});
}

ServiceReply PlayerService::PostStatistics(const std::string& authorization, const std::string& jsonBody) {
  const auto player = Authenticate(authorization);
  if (!player) return Unauthorized();
  const auto doc = StrictJson::ParseObject(jsonBody);
  if (!doc) return ServiceReply::Error(400, "body must be a JSON object with each key once");
  const auto list = doc->find("statistics");
  if (list == doc->end() || !list->is_array() || list->empty()) {
    return ServiceReply::Error(400, "statistics must be a non-empty array");
  }
  // Read once, so that the entries of one post fall in the same period even if the month changes
  // while they are being checked.
  const std::int64_t now = clock_();
  std::vector<StatisticPost> posts;
  for (const nlohmann::json& item : *list) {
    // Everything is checked before anything is written: one bad entry refuses the whole post.
    const auto name = item.is_object() ? JsonFields::String(item, "name") : std::nullopt;
    const auto statistic = name ? catalog_.Find(*name) : std::nullopt;
    if (!statistic) return ServiceReply::Error(400, "unknown statistic" + (name ? " " + *name : std::string()));
    // contains and the index are reached only for objects: an item of another type has no name and
    // was refused above.
    const auto value = item.contains("value") ? JsonFields::AsInt32(item["value"]) : std::nullopt;
    if (!value) return ServiceReply::Error(400, "the value of " + *name + " must be a 32-bit integer");
    posts.push_back(StatisticPost{*name, catalog_.PeriodOf(*statistic, now), *value});
  }
  // The boards are offered what the store returns, not what was posted, so a post below the
  // player's best can't put the lower value on a board.
  index_->Offer(players_.PostStatistics(player->id, posts, now));  // durable before the boards move
  return Json({{"result", "ok"}});
}

ServiceReply PlayerService::SetDisplayName(const std::string& authorization, const std::string& jsonBody) {
  const auto player = Authenticate(authorization);
  if (!player) return Unauthorized();
  const auto doc = StrictJson::ParseObject(jsonBody);
  const auto name = doc ? JsonFields::String(*doc, "displayName") : std::nullopt;
  if (!name) return ServiceReply::Error(400, "displayName must be a string");
  // The problem text goes to the client as it is, so the wording in PlayerFieldRules is part of
  // the reply.
  if (const auto problem = PlayerFieldRules::DisplayNameProblem(*name)) return ServiceReply::Error(400, *problem);
  players_.SetDisplayName(player->id, *name);
  index_->SetDisplayName(player->id, *name);
  return Json({{"displayName", *name}});
}

// A missing, repeated or unknown name gives the same message, so repeated is not looked at
// separately here.
std::optional<std::size_t> PlayerService::StatisticOf(const Params& query, std::string* error) const {
  bool repeated = false;
  const auto name = Single(query, "statistic", &repeated);
  const auto statistic = name ? catalog_.Find(*name) : std::nullopt;
  if (!statistic) *error = "statistic must name one of the server's statistics";
  return statistic;
}

ServiceReply PlayerService::Leaderboard(const std::string& authorization, const Params& query) {
  if (!Authenticate(authorization)) return Unauthorized();
  std::string error;
  const auto statistic = StatisticOf(query, &error);
  if (!statistic) return ServiceReply::Error(400, error);
  // Both parameters are parsed before either is checked. If both are bad, the message about max
  // replaces the one about start.
  const auto start = Bounded(query, "start", 0, 0, 1 << 30, &error);
  const auto max = Bounded(query, "max", kMaxTopRows, 1, kMaxTopRows, &error);
  if (!start || !max) return ServiceReply::Error(400, error);
  // Comes before the read so that a ban set or lifted in the store shows in this very reply.
  index_->SyncModeration();
  const auto rows = index_->Top(*statistic, *start, static_cast<std::size_t>(*max));
  return Json({{"statistic", catalog_[*statistic].name}, {"entries", Entries(rows, true)}});
}

ServiceReply PlayerService::LeaderboardAround(const std::string& authorization, const Params& query) {
  const auto player = Authenticate(authorization);
  if (!player) return Unauthorized();
  std::string error;
  const auto statistic = StatisticOf(query, &error);
  if (!statistic) return ServiceReply::Error(400, error);
  const auto max = Bounded(query, "max", kMaxAroundRows, 1, kMaxAroundRows, &error);
  if (!max) return ServiceReply::Error(400, error);
  index_->SyncModeration();
  // A player who is not on the board still gets rows, namely the last ones, so the reply alone
  // doesn't prove that the caller is ranked.
  const auto rows = index_->Around(*statistic, player->id, static_cast<std::size_t>(*max));
  return Json({{"statistic", catalog_[*statistic].name}, {"entries", Entries(rows, true)}});
}

// The statistic is part of the path here, so an unknown one is answered with 404, where the
// ticketed routes take it from the query and answer 400.
ServiceReply PlayerService::PublicLeaderboard(const std::string& statistic, const Params& query) {
  const auto index = catalog_.Find(statistic);
  if (!index) return ServiceReply::Error(404, "no such leaderboard");
  std::string error;
  const auto top = Bounded(query, "top", kMaxTopRows, 1, kMaxTopRows, &error);
  if (!top) return ServiceReply::Error(400, error);
  index_->SyncModeration();
  const auto rows = index_->Top(*index, 0, static_cast<std::size_t>(*top));
  return Json({{"statistic", statistic}, {"entries", Entries(rows, false)}});
}

ServiceReply PlayerService::PublicDailyBests(const std::string& mode, const std::string& kind, const Params& query) {
  const auto scoreMode = FieldRules::ParseMode(mode);
  if (!scoreMode || (kind != "height" && kind != "count")) return ServiceReply::Error(404, "no such daily list");
  std::string error;
  const auto top = Bounded(query, "top", kMaxTopRows, 1, kMaxTopRows, &error);
  if (!top) return ServiceReply::Error(400, error);
  // One reading serves both the day that is queried and the date in the reply, so the two can't
  // disagree around midnight UTC.
  const std::int64_t now = clock_();
  const auto bests = scores_.LoadDailyTop(ScoreService::DayOf(now), *scoreMode,
                                          kind == "height" ? DailyKind::Height : DailyKind::Count,
                                          static_cast<int>(*top));
  // Equal values share a place, as the daily rank in the game counts them.
  std::vector<LeaderboardEntry> rows;
  // Needs bests sorted by value, since only neighbours are compared. Values 9, 7, 7, 5 get
  // positions 0, 1, 1, 3: the tie copies the position before it, and the next distinct value goes
  // back to its own index.
  for (std::size_t i = 0; i < bests.size(); ++i) {
    const bool tie = i > 0 && bests[i].value == bests[i - 1].value;
    const std::int64_t position = tie ? rows.back().position : static_cast<std::int64_t>(i);
    // The player id stays empty because these rows are written without ids below.
    rows.push_back(LeaderboardEntry{position, "", bests[i].displayName, bests[i].value});
  }
  return Json({{"mode", mode}, {"kind", kind}, {"day", IsoDate(now)}, {"entries", Entries(rows, false)}});
}

ServiceReply PlayerService::Page() const {
  return ServiceReply{200, std::string(LeaderboardPage::Html()), "text/html; charset=utf-8"};
}

}  // namespace critter_server
