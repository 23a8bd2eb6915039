#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "server/http/HttpRequest.h"
#include "server/http/HttpResponse.h"
#include "server/titleservices/TitleServiceConfig.h"
#include "server/titleservices/TitleServiceStore.h"

namespace critter_server {

// Receives the game's feedback form: four form fields, checked, kept with the time and the
// sender's address, acknowledged only once on disk. One address may post only so often.
class FeedbackService {
 public:
  using Clock = std::function<std::int64_t()>;  // seconds since 1970-01-01 UTC

  static constexpr const char* kTextField = "entry.1059256184";
  static constexpr const char* kOsField = "entry.1326304930";
  static constexpr const char* kVersionField = "entry.205201509";
  static constexpr const char* kDeviceField = "entry.1582749062";
  static constexpr std::size_t kMaxTextCodePoints = 4000;
  static constexpr std::size_t kMaxOsCodePoints = 200;
  static constexpr std::size_t kMaxVersionCodePoints = 32;
  static constexpr std::size_t kMaxDeviceCodePoints = 200;

  FeedbackService(const TitleServiceConfig& config, TitleServiceStore& store, Clock clock);

  HttpResponse Post(const HttpRequest& request);

 private:
  bool TakeAllowance(const std::string& address, std::int64_t now);

  TitleServiceConfig config_;
  TitleServiceStore& store_;
  Clock clock_;
  std::mutex mutex_;
  std::map<std::string, std::deque<std::int64_t>> recentPosts_;
};

}  // namespace critter_server
