#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/ScoreStore.h"

namespace critter_server {

class SqliteDatabase;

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

// Feedback, push installs and push messages in the server's SQLite database, written through the
// database's one group-commit writer. Every write is on disk when it returns.
class TitleServiceStore {
 public:
  explicit TitleServiceStore(std::shared_ptr<SqliteDatabase> database);
  ~TitleServiceStore();

  void AddFeedback(const FeedbackEntry& entry);
  std::vector<FeedbackEntry> ListFeedback();

  // A new install starts after the newest message queued so far.
  PushInstall RegisterInstall(const TokenHash& token, std::int64_t now);
  std::optional<PushInstall> FindInstall(const TokenHash& token);
  void Acknowledge(std::int64_t installId, std::int64_t messageId);
  std::int64_t QueueMessage(const std::string& sender, const std::string& text, std::int64_t now);
  std::vector<PushMessageRecord> MessagesAfter(std::int64_t messageId, int limit);
  std::int64_t LatestMessageId();
  std::int64_t InstallCount();

 private:
  std::shared_ptr<SqliteDatabase> database_;
};

}  // namespace critter_server
