/*
 * Turns one posted form into a stored feedback entry or a refusal. Post checks the field names,
 * then the values, and only then charges the sender's address, so a malformed form costs no
 * allowance. The allowance is a sliding window of post times per address, kept in memory under a
 * mutex, so a restart empties it.
 */
#include "server/titleservices/FeedbackService.h"

#include <ctime>
#include <set>

#include "server/titleservices/Utf8Text.h"

namespace critter_server {
namespace {

// Why a field was refused, or "" when it is fine.
std::string CheckField(const std::string& name, const std::string& value, std::size_t minCodePoints,
                       std::size_t maxCodePoints, bool allowLineBreaks) {
  // Limits count code points, not bytes: "é" takes two bytes but counts as one character.
  const auto length = Utf8Text::CodePoints(value);
  if (!length) return name + " is not UTF-8";
  if (*length < minCodePoints || *length > maxCodePoints) {
    return name + " must be " + std::to_string(minCodePoints) + " to " + std::to_string(maxCodePoints) +
           " characters";
  }
  if (Utf8Text::HasControlCharacters(value, allowLineBreaks)) return name + " holds control characters";
  return "";
}

}  // namespace

FeedbackService::FeedbackService(const TitleServiceConfig& config, TitleServiceStore& store, Clock clock)
    : config_(config), store_(store), clock_(clock ? std::move(clock) : [] {
        return static_cast<std::int64_t>(std::time(nullptr));
      }) {}

bool FeedbackService::TakeAllowance(const std::string& address, std::int64_t now) {
  std::lock_guard lock(mutex_);
  // Forget addresses whose posts have all aged out, so the table stays small.
  for (auto it = recentPosts_.begin(); it != recentPosts_.end();) {
    // Oldest times sit at the front, so trimming stops at the first one still inside the window.
    // With a window of 600 and now at 1000, a post from 400 is dropped and one from 401 still
    // counts.
    auto& times = it->second;
    while (!times.empty() && times.front() <= now - config_.feedbackWindowSeconds) times.pop_front();
    it = times.empty() ? recentPosts_.erase(it) : std::next(it);
  }
  auto& times = recentPosts_[address];
  // A refused post is not recorded, so retrying while refused does not lengthen the wait.
  if (static_cast<int>(times.size()) >= config_.feedbackPostsPerWindow) return false;
  times.push_back(now);
  return true;
}

HttpResponse FeedbackService::Post(const HttpRequest& request) {
  const HttpRequest::Fields form = HttpRequest::ParseForm(request.body);
  static const std::set<std::string> kFields = {kTextField, kOsField, kVersionField, kDeviceField};
  // The form can hold a name more than once. After this loop and the next, each expected field is
  // there exactly once, which is what lets the find calls below be dereferenced unchecked.
  for (const auto& [name, value] : form) {
    if (!kFields.count(name)) return HttpResponse::Error(400, "unknown field " + name);
    if (form.count(name) != 1) return HttpResponse::Error(400, name + " must appear once");
  }
  for (const auto& name : kFields) {
    if (!form.count(name)) return HttpResponse::Error(400, name + " is missing");
  }
  FeedbackEntry entry;
  entry.text = form.find(kTextField)->second;
  entry.os = form.find(kOsField)->second;
  entry.appVersion = form.find(kVersionField)->second;
  entry.device = form.find(kDeviceField)->second;
  for (const std::string& problem : {CheckField("the text", entry.text, 1, kMaxTextCodePoints, true),
                                     CheckField("the system", entry.os, 0, kMaxOsCodePoints, false),
                                     CheckField("the version", entry.appVersion, 0, kMaxVersionCodePoints, false),
                                     CheckField("the device", entry.device, 0, kMaxDeviceCodePoints, false)}) {
    if (!problem.empty()) return HttpResponse::Error(400, problem);
  }

  const std::int64_t now = clock_();
  if (!TakeAllowance(request.remoteAddress, now)) {
    HttpResponse refused = HttpResponse::Error(429, "too many reports; try again later");
    // The whole window is an upper bound; the oldest post may age out sooner.
    refused.headers.emplace_back("Retry-After", std::to_string(config_.feedbackWindowSeconds));
    return refused;
  }
  // The allowance is already spent here, so a post whose store write throws still counts against
  // the address.
  entry.receivedAt = now;
  entry.remoteAddress = request.remoteAddress;
  store_.AddFeedback(entry);
  return HttpResponse{200, R"({"result":"ok"})"};
}

}  // namespace critter_server
