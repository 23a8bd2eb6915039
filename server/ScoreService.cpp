/*
 * Validates each request, works with the store and the rank boards, and builds the reply. Login
 * and CreateUser hand out a token and give the store only its hash; CreateUpdate hashes the
 * presented token to find the account, then decrypts, checks, records and ranks the score.
 * DailyRank asks only the rank boards. Time is read through clock_, so token ages and day
 * boundaries both follow a clock passed in by the caller.
 */
#include "server/ScoreService.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <optional>

#include "server/FieldRules.h"
#include "server/JsonFields.h"
#include "server/ScoreRecord.h"
#include "server/SessionToken.h"
#include "server/http/ServiceUnavailable.h"
#include "server/StrictJson.h"

namespace critter_server {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

std::int64_t SystemClock() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The message goes through the JSON library so that quotes or control characters in it are
// escaped.
ServiceReply Error(int status, const std::string& message) {
  return ServiceReply{status, nlohmann::json{{"error", message}}.dump(), "application/json"};
}

// The one value of a field that must appear exactly once.
std::optional<std::string> Single(const ScoreService::Params& params, const std::string& key) {
  // A repeated field counts as missing, so height=1&height=2 is refused rather than one value
  // being picked silently.
  if (params.count(key) != 1) return std::nullopt;
  return params.find(key)->second;
}

}  // namespace

// ranks_ refers either to the caller's boards or to *localRanks_, so localRanks_ must stay
// declared before it. The service keeps references to the store and to ranks passed in, and both
// must outlive it.
ScoreService::ScoreService(const ServerConfig& config, ScoreStore& store, Clock clock, DailyRanks* ranks)
    : config_(config),
      store_(store),
      clock_(clock ? std::move(clock) : SystemClock),
      cipher_(config.scorePayloadKeyText),
      hasher_(config.passwordHashIterations),
      localRanks_(ranks ? nullptr : std::make_unique<DailyRankIndex>(store, config.bounds)),
      ranks_(ranks ? *ranks : *localRanks_) {
  // Rebuild today's boards now rather than on the first query.
  const std::int64_t today = DayOf(clock_());
  // An outage of the ranks must not stop the server from starting, so only ServiceUnavailable is
  // caught; other exceptions still end construction. If the first Warm throws, the second is not
  // tried.
  try {
    ranks_.Warm(today, ScoreMode::Normal);
    ranks_.Warm(today, ScoreMode::Small);
  } catch (const ServiceUnavailable& e) {
    // The shared ranks are down: the routes that need them answer 503 until they are back.
    std::fprintf(stderr, "critter-server: %s\n", e.what());
  }
}

std::int64_t ScoreService::DayOf(std::int64_t unixSeconds) {
  // Rounds down rather than toward zero, so that times before 1970 get whole days too: -1 and
  // -86400 both give day -1, and -86401 gives -2. Plain division would put -1 into day 0 together
  // with 1970-01-01.
  return unixSeconds >= 0 ? unixSeconds / kSecondsPerDay : -((-unixSeconds - 1) / kSecondsPerDay) - 1;
}

std::string ScoreService::IssueTokenReply(const std::string& token) const {
  // ordered_json keeps the fields in the order written here; the plain json type would sort them
  // by name.
  return nlohmann::ordered_json{{"token", token}, {"refreshtoken", ""}}.dump();
}

ServiceReply ScoreService::Login(const Params& form) {
  const auto name = Single(form, "name");
  const auto password = Single(form, "pwd");
  if (!name || !password) return Error(400, "name and pwd are required once each");

  // The game creates its account when it hears "no auth", so any pair that cannot log in
  // gets exactly that answer, whether the name is unknown or the password wrong.
  const ServiceReply noAuth{200, "no auth", "text/plain"};
  // CreateUser applies the same two rules, so a pair that fails them cannot match an account made
  // there and needs no lookup.
  if (!FieldRules::IsAccountName(*name) || !FieldRules::IsPassword(*password)) return noAuth;
  const std::optional<AccountRecord> account = store_.FindAccountByName(*name);
  if (!account) {
    hasher_.SpendVerificationTime(*password);
    return noAuth;
  }
  // The iteration count comes from the stored hash, so accounts hashed under another setting can
  // still log in.
  if (!hasher_.Verify(*password, account->passwordHash)) return noAuth;

  // The plain token exists only here and in the reply. The store gets its hash, so a token the
  // client loses cannot be read back and needs a new login.
  const std::string token = SessionToken::Generate();
  store_.AddToken(account->id, SessionToken::Hash(token), clock_(), config_.maxTokensPerAccount);
  return ServiceReply{200, IssueTokenReply(token), "application/json"};
}

ServiceReply ScoreService::CreateUser(const std::string& jsonBody) {
  const auto doc = StrictJson::ParseObject(jsonBody);
  if (!doc) return Error(400, "body must be a JSON object with each key once");
  const auto name = JsonFields::String(*doc, "name");
  const auto password = JsonFields::String(*doc, "pwd");
  const auto zoid = JsonFields::String(*doc, "zoid");
  const auto displayName = JsonFields::String(*doc, "displayname");
  if (!name || !password || !zoid || !displayName) {
    return Error(400, "name, pwd, zoid and displayname must be strings");
  }
  // These checks come before Hash, whose cost is deliberately high, so a malformed request is
  // turned away cheaply.
  if (!FieldRules::IsAccountName(*name)) return Error(400, "name must be 1-64 letters or digits");
  if (!FieldRules::IsPassword(*password)) return Error(400, "pwd must be 8-128 visible ASCII characters");
  if (!FieldRules::IsZoid(*zoid)) return Error(400, "zoid must be 1-64 letters or digits");
  if (!FieldRules::IsDisplayName(*displayName)) {
    return Error(400, "displayname must be at most 256 bytes without control characters");
  }

  const std::string token = SessionToken::Generate();
  // The account and the hash of its first token go to the store in one call, which lets a new
  // player continue without a separate login.
  const NewAccount account{*name, *zoid, *displayName, hasher_.Hash(*password)};
  // No lookup comes before this call: the store's result alone decides whether the name or zoid is
  // taken. On either conflict the generated token is dropped without being sent.
  switch (store_.CreateAccount(account, SessionToken::Hash(token), clock_())) {
    case CreateAccountResult::NameTaken:
      return Error(409, "name is taken");
    case CreateAccountResult::ZoidTaken:
      return Error(409, "zoid already has an account");
    case CreateAccountResult::Created:
      break;
  }
  return ServiceReply{200, IssueTokenReply(token), "application/json"};
}

ServiceReply ScoreService::CreateUpdate(const std::string& authorization,
                                        const std::string& jsonBody) {
  const auto token = SessionToken::FromAuthorization(authorization);
  if (!token) return Error(401, "a valid token is required");
  // Read once and reused for the token's age, the score's day and receivedAt, so a request that
  // runs across midnight stays consistent.
  const std::int64_t now = clock_();
  // The oldest creation time still accepted: with a lifetime of 30 days it lies 2592000 seconds
  // before now.
  const std::int64_t oldestValid = now - static_cast<std::int64_t>(config_.tokenLifetimeDays) * kSecondsPerDay;
  const auto account = store_.FindAccountByToken(SessionToken::Hash(*token), oldestValid);
  // An expired or unknown token gets the same answer as a malformed header, and nothing in the
  // body is parsed before this point.
  if (!account) return Error(401, "a valid token is required");

  const auto doc = StrictJson::ParseObject(jsonBody);
  if (!doc) return Error(400, "body must be a JSON object with each key once");
  if (!StrictJson::HasOnlyKeys(*doc, {"iv", "mode", "zoid", "data"})) {
    return Error(400, "body may hold only iv, mode, zoid and data");
  }
  const auto iv = JsonFields::String(*doc, "iv");
  const auto modeText = JsonFields::String(*doc, "mode");
  const auto zoid = JsonFields::String(*doc, "zoid");
  const auto data = JsonFields::String(*doc, "data");
  if (!iv || !modeText || !zoid || !data) return Error(400, "iv, mode, zoid and data must be strings");
  const auto mode = FieldRules::ParseMode(*modeText);
  if (!mode) return Error(400, "mode must be normal or small");
  // A valid token proves only its own account, so a score sent under another player's zoid is
  // refused before the payload is decrypted.
  if (*zoid != account->zoid) return Error(403, "zoid does not belong to this token");

  // One answer for every way a payload can be broken, so replies reveal nothing about padding.
  const ScorePayloadCipher::Decrypted plain = cipher_.Decrypt(*iv, *data);
  if (!plain.ok()) return Error(400, "payload cannot be decrypted");
  std::string why;
  // Parse fills why when it fails, and that text goes to the client. A malformed record answers
  // 400, while a well-formed one with impossible scores answers 422.
  const auto record = ScoreRecord::Parse(plain.plaintext, &why);
  if (!record) return Error(400, why);
  if (!record->IsPlausible(config_.bounds, &why)) return Error(422, why);

  ScoreEntry entry;
  entry.accountId = account->id;
  entry.zoid = account->zoid;
  // The day comes from the server's clock. The time inside the record is kept as clientTime and
  // does not choose the board, so a wrong clock on the player's device cannot move a score to
  // another day.
  entry.day = DayOf(now);
  entry.mode = *mode;
  entry.height = record->heightscore;
  entry.count = record->countscore;
  entry.displayName = record->displayname;
  entry.clientTime = record->datetimenow;
  entry.receivedAt = now;
  store_.RecordScore(entry);  // durable before the board or the client hears of it
  // Not reached if RecordScore throws, so the boards do not show a score that the store failed to
  // keep.
  ranks_.Offer(entry.day, entry.mode, entry.zoid, entry.height, entry.count);
  return ServiceReply{200, R"({"result":"ok"})", "application/json"};
}

ServiceReply ScoreService::DailyRank(const Params& query) {
  const auto heightText = Single(query, "height");
  const auto countText = Single(query, "count");
  const auto modeText = Single(query, "mode");
  const auto zoid = Single(query, "zoid");
  if (!heightText || !countText || !modeText || !zoid) {
    return Error(400, "height, count, mode and zoid are required once each");
  }
  const auto height = FieldRules::ParseInt(*heightText);
  const auto count = FieldRules::ParseInt(*countText);
  // -1 is the lowest value accepted for either score and goes to Rank unchanged; -2 is refused
  // here.
  if (!height || !count || *height < -1 || *count < -1) {
    return Error(400, "height and count must be integers from -1");
  }
  const auto mode = FieldRules::ParseMode(*modeText);
  if (!mode) return Error(400, "mode must be normal or small");
  if (!FieldRules::IsZoid(*zoid)) return Error(400, "zoid must be 1-64 letters or digits");

  // The query names no day: the board is that of the current UTC day, so the same request can get
  // a different answer after midnight.
  const DailyRankAnswer rank = ranks_.Rank(DayOf(clock_()), *mode, *zoid, *height, *count);
  const nlohmann::ordered_json reply{{"totalcount_heightscore", rank.totalcount_heightscore},
                                     {"totalcount_countscore", rank.totalcount_countscore},
                                     {"heightuserrank", rank.heightuserrank},
                                     {"countuserrank", rank.countuserrank}};
  return ServiceReply{200, reply.dump(), "application/json"};
}

// Shows only that the process answers requests; the store and the ranks are not consulted.
ServiceReply ScoreService::Health() { return ServiceReply{200, R"({"status":"ok"})", "application/json"}; }

}  // namespace critter_server
