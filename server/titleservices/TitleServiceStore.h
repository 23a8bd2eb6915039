#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/ScoreStore.h"

namespace critter_server {

struct FeedbackEntry {
  std::int64_t id = 0;
  std::int64_t receivedAt = 0;
  std::string remoteAddress;
  std::string text;
  std::string os;
  std::string appVersion;
  std::string device;
};

struct PushInstall {
  std::int64_t id = 0;
  std::int64_t ackedId = 0;  // the newest message this install has confirmed
};

struct PushMessageRecord {
  std::int64_t id = 0;
  std::string sender;
  std::string text;
};

// Feedback, push installs and push messages. Every write is durable when it returns. Safe to
// call from many threads at once.
class TitleServiceStore {
 public:
  virtual ~TitleServiceStore() = default;

  virtual void AddFeedback(const FeedbackEntry& entry) = 0;
  virtual std::vector<FeedbackEntry> ListFeedback() = 0;

  // A new install starts after the newest message queued so far.
  virtual PushInstall RegisterInstall(const TokenHash& token, std::int64_t now) = 0;
  virtual std::optional<PushInstall> FindInstall(const TokenHash& token) = 0;
  // Moves the install's mark forward only, and never past the newest message queued.
  virtual void Acknowledge(std::int64_t installId, std::int64_t messageId) = 0;
  virtual std::int64_t QueueMessage(const std::string& sender, const std::string& text, std::int64_t now) = 0;
  virtual std::vector<PushMessageRecord> MessagesAfter(std::int64_t messageId, int limit) = 0;
  virtual std::int64_t LatestMessageId() = 0;
  virtual std::int64_t InstallCount() = 0;
};

}  // namespace critter_server
