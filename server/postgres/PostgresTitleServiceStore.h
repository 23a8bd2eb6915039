#pragma once

#include <memory>

#include "server/postgres/PgDatabase.h"
#include "server/titleservices/TitleServiceStore.h"

namespace critter_server {

// The title services' tables in the shared PostgreSQL database. Every instance's held polls
// watch the same messages, so a message queued once reaches the installs of all of them.
class PostgresTitleServiceStore : public TitleServiceStore {
 public:
  explicit PostgresTitleServiceStore(std::shared_ptr<PgDatabase> database);

  void AddFeedback(const FeedbackEntry& entry) override;
  std::vector<FeedbackEntry> ListFeedback() override;
  PushInstall RegisterInstall(const TokenHash& token, std::int64_t now) override;
  std::optional<PushInstall> FindInstall(const TokenHash& token) override;
  void Acknowledge(std::int64_t installId, std::int64_t messageId) override;
  std::int64_t QueueMessage(const std::string& sender, const std::string& text, std::int64_t now) override;
  std::vector<PushMessageRecord> MessagesAfter(std::int64_t messageId, int limit) override;
  std::int64_t LatestMessageId() override;
  std::int64_t InstallCount() override;

 private:
  std::shared_ptr<PgDatabase> database_;
};

}  // namespace critter_server
