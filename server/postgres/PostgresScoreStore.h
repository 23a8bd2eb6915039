#pragma once

#include <memory>
#include <string>

#include "server/ScoreStore.h"
#include "server/postgres/PgDatabase.h"

namespace critter_server {

// The shared store for several instances: PostgreSQL as the record of truth. A write returns
// only after its commit did (the server's synchronous_commit makes that a flushed WAL
// record); writes are grouped per commit; reads use a pool. While the database cannot be
// reached every call throws ServiceUnavailable and the connections come back by themselves.
class PostgresScoreStore : public ScoreStore {
 public:
  // Connects and applies the migrations; throws ServiceUnavailable or std::runtime_error.
  explicit PostgresScoreStore(const std::string& url, std::size_t readConnections = 16,
                              std::size_t writers = 4);
  // Shares the database (and its connections) with other stores.
  explicit PostgresScoreStore(std::shared_ptr<PgDatabase> database);
  ~PostgresScoreStore() override;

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
  std::vector<DailyTopEntry> LoadDailyTop(std::int64_t day, ScoreMode mode, DailyKind kind, int limit) override;
  std::vector<ScoreEntry> LoadScoresOf(const std::string& zoid) override;

  const std::shared_ptr<PgDatabase>& Database() const { return database_; }

 private:
  std::shared_ptr<PgDatabase> database_;
};

}  // namespace critter_server
