#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "server/http/HttpRequest.h"
#include "server/http/HttpResponse.h"
#include "server/http/RouteTable.h"
#include "server/titleservices/TitleServiceConfig.h"
#include "server/titleservices/TitleServiceStore.h"

namespace critter_server {

// Push messages for installs of the game. An install registers for a token (only its hash is
// kept) and long-polls: a poll is answered at once when messages wait, else when one is queued
// (by `critter-server admin ... push send`, possibly from another process) or after
// pushPollSeconds with none. Delivery is at least once: a message counts as seen when the next
// poll names it in `after`.
class PushService {
 public:
  using Clock = std::function<std::int64_t()>;
  static constexpr int kMaxMessagesPerAnswer = 50;
  static constexpr auto kWatchInterval = std::chrono::milliseconds(200);

  PushService(const TitleServiceConfig& config, TitleServiceStore& store, Clock clock);
  ~PushService();
  PushService(const PushService&) = delete;
  PushService& operator=(const PushService&) = delete;

  // Answers every held poll now and every later one at once (the server is shutting down).
  void Stop();

  HttpResponse Register(const HttpRequest& request);
  void Poll(const HttpRequest& request, RouteTable::Responder respond);

  std::size_t waiting() const;

 private:
  struct Waiter {
    std::int64_t cursor = 0;
    std::chrono::steady_clock::time_point deadline;
    RouteTable::Responder respond;
  };

  void Watch();
  HttpResponse Answer(const std::vector<PushMessageRecord>& messages, std::int64_t cursor) const;
  // The newest message id, or -1 when the store cannot say right now.
  std::int64_t LatestOrNone();
  HttpResponse AnswerDue(std::int64_t cursor, std::int64_t latest);

  TitleServiceConfig config_;
  TitleServiceStore& store_;
  Clock clock_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Waiter> waiters_;
  bool stopping_ = false;
  std::thread watcher_;
};

}  // namespace critter_server
