/*
 * Logs the player in to the score server, creates the account when the server does not know it,
 * fetches daily ranks and submits encrypted scores. The public calls start coroutines that wait
 * for the HTTP reply and then carry on. Login and account creation store a token that submissions
 * send along, so a login has to finish before a score can carry its token. A failed request is
 * logged and ends its coroutine without another attempt.
 */
#include "ranking/KbScoreServerManager.h"

#include <cctype>
#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/SettingsKeys.h"
#include "core/KbCommonAction.h"
#include "engine/services/BuildConfig.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/services/Log.h"
#include "engine/services/WebRequest.h"
#include "engine/services/SettingsStore.h"
#include "ranking/KbDailyRankReceiver.h"
#include "ranking/KbScoreEnctyptManager.h"
#include "ranking/TokenObject.h"

using engine::HttpRequest;
using engine::HttpResponse;
using engine::Log;
using engine::SettingsStore;

engine::Ref<KbScoreServerManager> KbScoreServerManager::mInstance;
// Static, so the prominent failure notice appears once per run whichever request fails first.
bool KbScoreServerManager::failureNoticeGiven = false;

namespace {

constexpr int kCredentialLength = 18;
constexpr std::size_t kLoggedReplyBytes = 200;

bool Failed(const HttpResponse& response) {
  // Status 0 counts as a failure even without an error text. Anything from 1 to 399 passes,
  // redirects included.
  return !response.error.empty() || response.status == 0 || response.status >= 400;
}

std::string JsonString(const std::string& value) {
  // Returns the value with its quotes and escapes. The replace handler swaps invalid UTF-8 for the
  // replacement character; the default handler would throw on such a display name.
  return nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string DisplayName() { return ReadSetting(SettingsKeys::userdisplayname, "No name"); }

std::string GameUserId() { return KbCommonAction::Instance()->GenerateGameID(); }

std::string CurrentMode() { return KbScoreServerManager::ModeName(KbCommonAction::Instance()->groundMode); }

void ReplaceAll(std::string& text, const std::string& secret) {
  // An empty text is found at every position, so masking it would never end.
  if (secret.empty()) return;
  // The search resumes behind the three inserted stars. Otherwise a secret such as "*" would be
  // found in its own mask again and again.
  for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
    text.replace(at, secret.size(), "***");
  }
}

}  // namespace

KbScoreServerManager* KbScoreServerManager::Instance() {
  // A reference to a destroyed component does not count; a new object is made in its place.
  if (auto* live = mInstance.get(); live && live->alive()) return live;
  engine::GameObject* object = engine::GameObject::Create("KbScoreServerManager");
  engine::GameObject::DontDestroyOnLoad(object);
  return object->AddComponent<KbScoreServerManager>();
}

void KbScoreServerManager::Awake() {
  if (auto* live = mInstance.get(); live && live != this && live->alive()) {
    // A later duplicate removes itself, so the token stays with the component registered first.
    engine::GameObject::Destroy(this);
    return;
  }
  mInstance = this;
}

bool KbScoreServerManager::DailyRankStopped() { return ReadSetting(SettingsKeys::stop_dailyrank) == 1; }

// Every mode other than Small is sent as "normal".
const char* KbScoreServerManager::ModeName(GroundMode mode) { return mode == GroundMode::Small ? "small" : "normal"; }

void KbScoreServerManager::LoginAction() {
  if (DailyRankStopped()) return;
  StartCoroutine(LoginRoutine());
}

void KbScoreServerManager::GetDailyRank(int height, int count, engine::Component* asker) {
  // The pointer becomes a Ref in the coroutine's parameter, which lets the routine check after the
  // wait whether the asker is still alive. The daily rank switch is tested there too.
  StartCoroutine(DailyRankRoutine(height, count, asker));
}

void KbScoreServerManager::SendScoreWithHeightEnctypted(EncryptSendScoreObject payload) {
  if (DailyRankStopped()) return;
  // Without a usable key the encrypted record comes back empty, and this is where it stops.
  if (!payload.IsComplete()) {
    Log::Error("KbScoreServerManager: no encrypted record (is the payload key configured?); nothing sent");
    return;
  }
  StartCoroutine(SubmitRoutine(std::move(payload)));
}

std::string KbScoreServerManager::GenerateUsernameID() { return StoredCredential(SettingsKeys::scoreserverid); }

std::string KbScoreServerManager::GeneratePassword() { return StoredCredential(SettingsKeys::scoreserverpassword); }

// The first call makes and stores a random value and later calls return it, so login and account
// creation send the same name and password.
std::string KbScoreServerManager::StoredCredential(const SettingKey<const char*>& key) {
  std::string value = ReadSetting(key);
  if (!value.empty()) return value;
  value = KbCommonAction::Instance()->GenerateRandomStr(kCredentialLength);
  WriteSetting(key, value);
  // Saved at once: once the server knows the account, losing these would orphan it.
  SettingsStore::Instance().Save();
  return value;
}

ScoreSenderObject KbScoreServerManager::MakeScoreRecord(int height, int countscore) {
  ScoreSenderObject record;
  record.datetimenow = ScoreSenderObject::UniversalSortable(std::chrono::system_clock::now());
  record.displayname = DisplayName();
  record.heightscore = height;
  record.countscore = countscore;
  return record;
}

// The record is built and encrypted even when daily ranks are stopped; the switch is tested only
// in the sending call.
void KbScoreServerManager::SendFinishedGame(int height, int countscore) {
  const std::string json = MakeScoreRecord(height, countscore).ToJson();
  SendScoreWithHeightEnctypted(KbScoreEnctyptManager::Instance()->EncryptScoreObject(json));
}

engine::HttpClient* KbScoreServerManager::Client() const {
  // A client set on the component wins over the default one. The result can be null, so each
  // routine tests it before making a request.
  return httpClient ? httpClient : engine::HttpClient::Default();
}

std::string KbScoreServerManager::BaseUrl() const {
  // The request paths begin with a slash, so trailing ones are dropped here to avoid a double
  // slash in the URL.
  std::string base = engine::BuildConfig::Instance().GetString("scoreServerBaseUrl", "");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

HttpRequest KbScoreServerManager::Request(std::string method, std::string path) const {
  HttpRequest request;
  request.method = std::move(method);
  request.url = BaseUrl() + path;
  request.timeoutSeconds = requestTimeoutSeconds;
  return request;
}

std::string KbScoreServerManager::ForLog(std::string_view text) const {
  // Masked before the cut, so a secret is replaced whole even where the cut would split it.
  std::string whole(text);
  // A reply may echo what was sent, so the stored password and the current token are both masked.
  ReplaceAll(whole, ReadSetting(SettingsKeys::scoreserverpassword));
  ReplaceAll(whole, token);
  std::string out = whole.substr(0, kLoggedReplyBytes);
  for (char& c : out) {
    // Line breaks and other control characters become blanks, which keeps a reply on one log line.
    // The unsigned cast spares UTF-8 bytes, which are negative where char is signed.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return out;
}

void KbScoreServerManager::LogOutcome(const char* what, const HttpResponse& response) const {
  // The first failure of the run gets a notice that names the server and the likely effect. It is
  // also logged as a warning below, as are later failures.
  if (Failed(response) && !failureNoticeGiven) {
    failureNoticeGiven = true;
    const std::string why = response.error.empty() ? "status " + std::to_string(response.status) : response.error;
    Log::Always("critterstack: the score server at " + BaseUrl() + " failed (" + what + ": " + ForLog(why) +
                "); daily ranks and score submissions may be missing this run");
  }
  if (!response.error.empty()) {
    Log::Warning(std::string("KbScoreServerManager: ") + what + " failed: " + response.error);
  } else if (response.status >= 400 || response.status == 0) {
    Log::Warning(std::string("KbScoreServerManager: ") + what + " failed with status " +
                 std::to_string(response.status));
  } else {
    Log::Message(std::string("KbScoreServerManager: ") + what + " answered " + std::to_string(response.status));
  }
}

engine::Routine KbScoreServerManager::LoginRoutine() {
  engine::HttpClient* client = Client();
  if (!client) {
    Log::Error("KbScoreServerManager: no HTTP client; login skipped");
    co_return;
  }
  HttpRequest request = Request("POST", "/login/login");
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  // Asking for the credentials creates them on a first run, so this login may carry a name the
  // server has never seen.
  request.body = engine::HttpClient::FormEncode({{"name", GenerateUsernameID()}, {"pwd", GeneratePassword()}});
  const HttpResponse response = co_await engine::WebRequest(*client, request);
  LogOutcome("login", response);
  if (Failed(response)) co_return;
  // Reached only with a successful status: the server reports an unknown login in the body.
  // Creating the account also brings a token, so no second login follows.
  if (response.body == "no auth") {
    co_await CreateUserRoutine();
    co_return;
  }
  if (auto reply = TokenObject::Parse(response.body)) {
    token = std::move(reply->token);
  } else {
    // A reply that cannot be parsed leaves an earlier token in place instead of clearing it.
    Log::Warning("KbScoreServerManager: login reply is not a token record; token kept");
  }
}

engine::Routine KbScoreServerManager::CreateUserRoutine() {
  // Tested again because the switch may have changed while the login request was under way.
  if (DailyRankStopped()) co_return;
  engine::HttpClient* client = Client();
  if (!client) co_return;
  HttpRequest request = Request("POST", "/users");
  request.headers = {{"Content-Type", "application/json"}};
  // The server side expects this exact spacing.
  request.body = "{\"name\":" + JsonString(GenerateUsernameID()) + ",\"pwd\": " + JsonString(GeneratePassword()) +
                 ",\"zoid\": " + JsonString(GameUserId()) + ",\"displayname\": " + JsonString(DisplayName()) + " }";
  const HttpResponse response = co_await engine::WebRequest(*client, request);
  LogOutcome("account creation", response);
  if (Failed(response)) {
    // The reply goes through ForLog because this request carried the password.
    Log::Warning("KbScoreServerManager: account creation reply: " + ForLog(response.body));
    co_return;
  }
  if (auto reply = TokenObject::Parse(response.body)) {
    token = std::move(reply->token);
  } else {
    Log::Warning("KbScoreServerManager: account creation reply is not a token record; token kept");
  }
}

engine::Routine KbScoreServerManager::DailyRankRoutine(int height, int count, engine::Ref<engine::Component> asker) {
  if (DailyRankStopped()) co_return;
  engine::HttpClient* client = Client();
  if (!client) co_return;
  HttpRequest request = Request("GET", "/score/dailyrank?height=" + std::to_string(height) +
                                           "&count=" + std::to_string(count) + "&mode=" + CurrentMode() +
                                           "&zoid=" + engine::HttpClient::QueryValue(GameUserId()));
  // The answer belongs to the game that asked; a retry reloads the scene and starts afresh.
  const uint64_t sceneLoad = engine::Engine::Current().scenes().loadCount();
  const HttpResponse response = co_await engine::WebRequest(*client, request);
  LogOutcome("daily rank", response);
  if (Failed(response)) co_return;
  const auto rank = ScoreDailyRank::Parse(response.body);
  if (!rank) {
    Log::Warning("KbScoreServerManager: daily rank reply is not a rank record; ignored");
    co_return;
  }
  // The count was taken before the wait. If it has changed, a scene was loaded meanwhile and the
  // rank belongs to a game that is gone, so it is dropped.
  if (engine::Engine::Current().scenes().loadCount() != sceneLoad) co_return;
  engine::Component* live = asker.get();
  // The asker can be destroyed without a scene load, so this is tested separately from the load
  // count.
  if (!live || !live->alive()) co_return;
  // The receiver interface is a separate base beside Component, so only a dynamic cast can reach
  // it. An asker that does not implement it gets no answer.
  if (auto* receiver = dynamic_cast<KbDailyRankReceiver*>(live)) receiver->InputDailyRank(*rank);
}

// The record is taken by value because the coroutine outlives the call that started it; a
// reference could dangle once the wait begins.
engine::Routine KbScoreServerManager::SubmitRoutine(EncryptSendScoreObject payload) {
  engine::HttpClient* client = Client();
  if (!client) {
    Log::Error("KbScoreServerManager: no HTTP client; score not sent");
    co_return;
  }
  HttpRequest request = Request("POST", "/score/createupdate");
  // The token is read as the request is built, so a login that finishes later does not change this
  // submission.
  request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Token " + token}};
  // Mode and player id travel in the open beside the encrypted record. The mode is the one set
  // when the request is built, not one stored with the score.
  request.body = "{\"iv\":" + JsonString(payload.iv_base64) + ",\"mode\":" + JsonString(CurrentMode()) +
                 ",\"zoid\":" + JsonString(GameUserId()) + ",\"data\":" + JsonString(payload.jsondata_base64) + "}";
  const HttpResponse response = co_await engine::WebRequest(*client, request);
  LogOutcome("score submission", response);
}
