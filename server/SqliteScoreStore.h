#pragma once

#include <memory>
#include <string>

#include "server/ScoreStore.h"
#include "server/SqliteDatabase.h"

namespace critter_server {

// The embedded store: one SQLite file in WAL mode with synchronous=FULL, so a commit is on
// disk (not only in the OS cache) before any caller hears of it. Writes go through group
// commit; reads use a pool of read-only connections.
class SqliteScoreStore : public ScoreStore {
 public:
  explicit SqliteScoreStore(const std::string& path, std::size_t readConnections = 16);
  // Shares the file (and its one writer) with other stores.
  explicit SqliteScoreStore(std::shared_ptr<SqliteDatabase> database);
  ~SqliteScoreStore() override;

  CreateAccountResult CreateAccount(const NewAccount& account, const TokenHash& token,
                                    std::int64_t now) override;
  std::optional<AccountRecord> FindAccountByName(const std::string& name) override;
  void AddToken(std::int64_t accountId, const TokenHash& token, std::int64_t now,
                int keepNewest) override;
  std::optional<AccountRecord> FindAccountByToken(const TokenHash& token,
                                                  std::int64_t issuedNotBefore) override;
  void RecordScore(const ScoreEntry& entry) override;
  void RecordScores(const std::vector<ScoreEntry>& entries) override;
  std::vector<DailyBest> LoadDailyBests(std::int64_t day, ScoreMode mode) override;
  std::vector<ScoreEntry> LoadScoresOf(const std::string& zoid) override;

  std::vector<DailyTopEntry> LoadDailyTop(std::int64_t day, ScoreMode mode, DailyKind kind,
                                          int limit) override;

  const std::shared_ptr<SqliteDatabase>& Database() const { return database_; }

 private:
  std::shared_ptr<SqliteDatabase> database_;
  GroupCommitWriter& writer_;
  SqliteReaderPool& readers_;
};

}  // namespace critter_server
