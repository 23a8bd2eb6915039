/*
 * Hands queued messages to polling installs and holds a poll open while there are none. Poll
 * either answers at once or parks a waiter in waiters_; the watcher thread compares parked cursors
 * with the store's newest id, takes out those that are due and answers them. mutex_ guards
 * waiters_ and stopping_, and the watcher lets go of it while it reads the store or responds, so
 * polls can be parked meanwhile.
 */
#include "server/titleservices/PushService.h"

#include <charconv>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "server/SessionToken.h"

namespace critter_server {
namespace {

std::optional<std::string> TokenFrom(std::string_view authorization) {
  constexpr std::string_view kScheme = "Push ";
  // A header shorter than the scheme already fails here, so the substr below cannot start past its
  // end.
  if (authorization.substr(0, kScheme.size()) != kScheme) return std::nullopt;
  // The same token form as a login token, under its own scheme.
  return SessionToken::FromAuthorization("Token " + std::string(authorization.substr(kScheme.size())));
}

std::optional<std::int64_t> ParseCursor(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "12x" stops before the end, while an empty or overflowing
  // text sets error.
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

PushService::PushService(const TitleServiceConfig& config, TitleServiceStore& store, Clock clock)
    : config_(config), store_(store), clock_(clock ? std::move(clock) : [] {
        return static_cast<std::int64_t>(std::time(nullptr));
      }) {
  // The thread starts once the members it uses are built.
  watcher_ = std::thread([this] { Watch(); });
}

PushService::~PushService() {
  Stop();
  // The watcher uses this object's members, so it must end before they are destroyed.
  watcher_.join();
}

void PushService::Stop() {
  std::vector<Waiter> left;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Setting the flag and taking the list under one lock leaves no gap in which Poll could park a
    // waiter that nobody answers.
    left.swap(waiters_);
  }
  wake_.notify_all();
  for (auto& waiter : left) waiter.respond(Answer({}, waiter.cursor));
}

std::size_t PushService::waiting() const {
  std::lock_guard lock(mutex_);
  return waiters_.size();
}

HttpResponse PushService::Register(const HttpRequest&) {
  const std::string token = SessionToken::Generate();
  const PushInstall install = store_.RegisterInstall(SessionToken::Hash(token), clock_());
  return HttpResponse{200, nlohmann::json{{"token", token}, {"cursor", install.ackedId}}.dump()};
}

// The returned cursor is the highest id sent: cursor 7 with messages 8 and 9 gives 9. With no
// messages it comes back unchanged.
HttpResponse PushService::Answer(const std::vector<PushMessageRecord>& messages, std::int64_t cursor) const {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& message : messages) {
    list.push_back({{"id", message.id}, {"from", message.sender}, {"text", message.text}});
    cursor = std::max(cursor, message.id);
  }
  // Invalid UTF-8 in a stored text is replaced, where the default handler would throw.
  return HttpResponse{200, nlohmann::json{{"messages", list}, {"cursor", cursor}}.dump(
                               -1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

void PushService::Poll(const HttpRequest& request, RouteTable::Responder respond) {
  const auto token = TokenFrom(request.Header("Authorization"));
  const auto install = token ? store_.FindInstall(SessionToken::Hash(*token)) : std::nullopt;
  if (!install) {
    respond(HttpResponse::Error(401, "unknown install"));
    return;
  }
  // Without "after", the poll resumes from the last confirmed id, so unconfirmed messages are sent
  // again.
  std::int64_t cursor = install->ackedId;
  if (request.query.count("after")) {
    const auto after = request.SingleQuery("after");
    const auto value = after ? ParseCursor(*after) : std::nullopt;
    if (!value) {
      respond(HttpResponse::Error(400, "after must be one whole number from 0"));
      return;
    }
    store_.Acknowledge(install->id, *value);
    // With 5 confirmed and 9 the newest, after=40 gives 9 and after=3 gives 5. Without the upper
    // clamp, a cursor ahead of the newest id would hide messages queued later.
    cursor = std::max(cursor, std::min(*value, store_.LatestMessageId()));
  }
  const auto messages = store_.MessagesAfter(cursor, kMaxMessagesPerAnswer);
  if (!messages.empty()) {
    respond(Answer(messages, cursor));
    return;
  }
  std::lock_guard lock(mutex_);
  if (stopping_) {
    respond(Answer({}, cursor));
    return;
  }
  // A message queued since the read above is not lost: its id exceeds this cursor, so the watcher
  // finds the waiter due on its next pass.
  waiters_.push_back({cursor, std::chrono::steady_clock::now() + std::chrono::seconds(config_.pushPollSeconds),
                      std::move(respond)});
}

// A database that cannot be reached right now (a shared one restarting) holds the polls
// until it is back or their time is up; it must not end the watcher.
std::int64_t PushService::LatestOrNone() {
  try {
    return store_.LatestMessageId();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "critter-server: push watch: %s\n", e.what());
    // Below the cursors in use, so only waiters past their deadline come due, and AnswerDue
    // answers them without reading the store.
    return -1;
  }
}

HttpResponse PushService::AnswerDue(std::int64_t cursor, std::int64_t latest) {
  if (cursor >= latest) return Answer({}, cursor);
  try {
    return Answer(store_.MessagesAfter(cursor, kMaxMessagesPerAnswer), cursor);
  } catch (const std::exception&) {
    // This runs on the watcher thread, where an escaping exception would end the process.
    return HttpResponse::Error(503, "push messages are unavailable right now; poll again");
  }
}

void PushService::Watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // Only Stop notifies; new messages are found by the timeout, since another process may have
    // queued them. An early wake merely means an early look.
    wake_.wait_for(lock, kWatchInterval);
    if (stopping_ || waiters_.empty()) continue;
    lock.unlock();
    const std::int64_t latest = LatestOrNone();
    const auto now = std::chrono::steady_clock::now();
    lock.lock();

    std::vector<Waiter> due;
    for (auto it = waiters_.begin(); it != waiters_.end();) {
      if (it->cursor < latest || it->deadline <= now) {
        // Due waiters are moved out under the lock and answered after it is released, so a slow
        // response blocks neither Poll nor Stop.
        due.push_back(std::move(*it));
        it = waiters_.erase(it);
      } else {
        ++it;
      }
    }
    lock.unlock();
    for (auto& waiter : due) waiter.respond(AnswerDue(waiter.cursor, latest));
    lock.lock();
  }
}

}  // namespace critter_server
