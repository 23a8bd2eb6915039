/*
 * Keeps a push channel open by long polling: it obtains an install token from disk or by
 * registering, announces it, then polls for messages and polls again after each answer. Attempt is
 * the hub that chooses the next step, and the response handlers either return to it or schedule a
 * retry that Tick picks up. inFlight_ keeps the loop to one request at a time, and cursor_ carries
 * the read position between polls. Nothing is sent until StartDefaultApp has succeeded and a
 * subscriber is present.
 */
#include "platform/services/CritterPushClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/services/Log.h"
#include "engine/time/MainThreadQueue.h"

namespace platform {
namespace {

constexpr std::size_t kTokenLength = 64;
constexpr double kShortestEmptyPollSeconds = 1.0;

// Guards both sources of a token, the server's answer and the install file, because the text goes
// straight into a request header.
bool IsToken(const std::string& text) {
  return text.size() == kTokenLength &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

CritterPushClient::CritterPushClient(engine::HttpClient& http, Options options)
    : http_(http), options_(std::move(options)) {}

CritterPushClient::~CritterPushClient() { *alive_ = false; }

// Availability depends only on a configured address; the server is not contacted. The posted task
// captures no `this`, so it may run after the client is gone.
void CritterPushClient::CheckAndFixDependencies(DependencyAnswer onDone) {
  const auto status = options_.baseUrl.empty() ? engine::PushDependencyStatus::UnavailableMissing
                                               : engine::PushDependencyStatus::Available;
  // Answers come later, like any platform check, and always on the game thread.
  engine::MainThreadQueue::Instance().Post([onDone = std::move(onDone), status] {
    if (onDone) onDone(status);
  });
}

bool CritterPushClient::StartDefaultApp() {
  started_ = !options_.baseUrl.empty();
  return started_;
}

// StartDefaultApp must come first: it sends nothing itself, and a subscription made before it only
// stores the handlers.
void CritterPushClient::Subscribe(TokenHandler onToken, MessageHandler onMessage) {
  onToken_ = std::move(onToken);
  onMessage_ = std::move(onMessage);
  subscribed_ = true;
  if (!started_ || !registerOnInit_) return;
  // Makes Attempt announce the token again, so a new subscriber hears of one that is already
  // known. With a request in flight this waits until that request is answered.
  tokenAnnounced_ = false;
  if (!inFlight_) Attempt();
}

// Does not cancel a request in flight. Its answer is still processed, but Attempt then returns
// early and the loop stops.
void CritterPushClient::Unsubscribe() {
  subscribed_ = false;
  onToken_ = nullptr;
  onMessage_ = nullptr;
}

// The only source of time here: retry delays and poll durations are measured between ticks. A
// negative nextAttemptAt_ means that nothing is scheduled.
void CritterPushClient::Tick(double realSeconds) {
  now_ = realSeconds;
  if (nextAttemptAt_ >= 0 && now_ >= nextAttemptAt_ && !inFlight_) {
    // Cleared before the attempt, so a new time set during it is not wiped out.
    nextAttemptAt_ = -1;
    Attempt();
  }
}

void CritterPushClient::Attempt() {
  if (!subscribed_) return;
  // The file is read only while no token is in memory; registering is the last resort.
  if (token_.empty() && !LoadToken()) {
    Register();
    return;
  }
  if (!tokenAnnounced_ && onToken_) {
    tokenAnnounced_ = true;
    onToken_(token_);
  }
  Poll();
}

void CritterPushClient::Register() {
  engine::HttpRequest request;
  request.method = "POST";
  request.url = options_.baseUrl + "/push/register";
  request.headers = {{"Content-Type", "application/json"}};
  request.body = R"({"platform":"desktop"})";
  inFlight_ = true;
  std::weak_ptr<bool> alive = alive_;
  http_.Send(std::move(request), [this, alive](engine::HttpResponse response) {
    // The callback holds a weak pointer, so an answer arriving after destruction is dropped before
    // `this` is touched.
    if (alive.expired()) return;
    inFlight_ = false;
    OnRegistered(response);
  });
}

void CritterPushClient::OnRegistered(const engine::HttpResponse& response) {
  if (!response.ok()) {
    engine::Log::Warning("push registration failed: " +
                         (response.error.empty() ? "HTTP " + std::to_string(response.status) : response.error));
    RetryLater();
    return;
  }
  const auto doc = nlohmann::json::parse(response.body, nullptr, false);
  if (!doc.is_object() || !doc.contains("token") || !doc["token"].is_string() ||
      !IsToken(doc["token"].get<std::string>())) {
    engine::Log::Warning("push registration answered without a token");
    RetryLater();
    return;
  }
  token_ = doc["token"].get<std::string>();
  SaveToken();
  // Success ends the backoff, and Attempt goes on to announce the new token and start polling.
  failures_ = 0;
  Attempt();
}

void CritterPushClient::Poll() {
  engine::HttpRequest request;
  request.url = options_.baseUrl + "/push/poll";
  // A negative cursor means no position is known yet, so the parameter is left out.
  if (cursor_ >= 0) request.url += "?after=" + std::to_string(cursor_);
  request.headers = {{"Authorization", "Push " + token_}};
  // The server holds the poll for up to pollSeconds; allow for the way there and back.
  request.timeoutSeconds = options_.pollSeconds + 10;
  inFlight_ = true;
  pollSentAt_ = now_;
  std::weak_ptr<bool> alive = alive_;
  http_.Send(std::move(request), [this, alive](engine::HttpResponse response) {
    if (alive.expired()) return;
    inFlight_ = false;
    OnPolled(response);
  });
}

void CritterPushClient::OnPolled(const engine::HttpResponse& response) {
  if (response.error.empty() && response.status == 401) {
    // The server no longer knows this install (its database was reset): register again.
    ForgetToken();
    RetryLater();
    return;
  }
  // A failed response becomes a null document and takes the same retry path as unreadable JSON;
  // only the latter is logged.
  const auto doc = response.ok() ? nlohmann::json::parse(response.body, nullptr, false) : nlohmann::json();
  if (!doc.is_object() || !doc.contains("messages") || !doc["messages"].is_array()) {
    if (response.ok()) engine::Log::Warning("push poll answered something unreadable");
    RetryLater();
    return;
  }
  failures_ = 0;
  const bool empty = doc["messages"].empty();
  for (const auto& item : doc["messages"]) {
    if (!item.is_object() || !item.contains("id") || !item["id"].is_number_integer()) continue;
    // Taking the maximum keeps the cursor from moving back when ids arrive out of order. It
    // advances before the handler runs, and even when there is no handler.
    cursor_ = std::max(cursor_, item["id"].get<std::int64_t>());
    engine::PushMessage message;
    if (item.contains("from") && item["from"].is_string()) message.from = item["from"].get<std::string>();
    if (item.contains("text") && item["text"].is_string()) message.text = item["text"].get<std::string>();
    if (onMessage_) onMessage_(message);
  }
  if (doc.contains("cursor") && doc["cursor"].is_number_integer()) {
    cursor_ = std::max(cursor_, doc["cursor"].get<std::int64_t>());
  }
  // A server that answers an empty poll at once would otherwise be asked again at once, forever.
  if (empty && now_ - pollSentAt_ < kShortestEmptyPollSeconds) {
    // This pause is not a failure, so failures_ stays 0 and the delay does not grow.
    nextAttemptAt_ = now_ + options_.firstRetrySeconds;
    return;
  }
  Attempt();
}

void CritterPushClient::RetryLater() {
  ++failures_;
  // Doubles per failure in a row: with a first delay of 2 seconds the pauses are 2, 4, 8 and so
  // on, up to the maximum. The exponent is capped at 16 to keep the power bounded.
  const double pause = std::min(options_.maxRetrySeconds,
                                options_.firstRetrySeconds * std::pow(2.0, std::min(failures_ - 1, 16)));
  nextAttemptAt_ = now_ + pause;
}

// A missing file, broken JSON or a badly formed token all return false, which makes Attempt
// register anew.
bool CritterPushClient::LoadToken() {
  std::ifstream in(options_.installFile);
  if (!in) return false;
  const auto doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object() || !doc.contains("token") || !doc["token"].is_string()) return false;
  const std::string token = doc["token"].get<std::string>();
  if (!IsToken(token)) return false;
  token_ = token;
  return true;
}

// Writes a temporary file beside the target and renames it, so a failed write never replaces a
// good file with a partial one. Failures are silent: the token in memory still serves this run,
// and the next start registers again if no usable file exists.
void CritterPushClient::SaveToken() const {
  if (options_.installFile.empty()) return;
  const auto temp = options_.installFile.string() + ".tmp";
  // The token lets anyone read this install's messages: the file is private to the user.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string text = nlohmann::json{{"token", token_}}.dump() + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  if (!written) return;
  std::error_code ec;
  std::filesystem::rename(temp, options_.installFile, ec);
}

// The file must go along with the memory copy, or Attempt would load the refused token again. The
// cursor is reset because it belonged to the old registration.
void CritterPushClient::ForgetToken() {
  token_.clear();
  tokenAnnounced_ = false;
  cursor_ = -1;
  std::error_code ec;
  std::filesystem::remove(options_.installFile, ec);
}

}  // namespace platform
