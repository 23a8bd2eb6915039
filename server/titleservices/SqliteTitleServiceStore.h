/*
 * Declares the SQLite form of the title services' store, used through the TitleServiceStore
 * interface. It keeps no rows or marks in memory, so each call works on the database itself.
 */
#pragma once

#include <memory>

#include "server/titleservices/TitleServiceStore.h"

namespace critter_server {

class SqliteDatabase;

// The title services' tables in the server's SQLite file, written through the file's one
// group-commit writer.
class SqliteTitleServiceStore : public TitleServiceStore {
 public:
  explicit SqliteTitleServiceStore(std::shared_ptr<SqliteDatabase> database);
  ~SqliteTitleServiceStore() override;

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
  // Shared ownership keeps the database alive for as long as this store exists, even if its other
  // holders let go first.
  std::shared_ptr<SqliteDatabase> database_;
};

}  // namespace critter_server
