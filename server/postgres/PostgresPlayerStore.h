#pragma once

#include <memory>

#include "server/players/PlayerStore.h"
#include "server/postgres/PgDatabase.h"

namespace critter_server {

// The player service's tables in the shared PostgreSQL database, written through its group
// commit. Safe for several instances at once: first logins with one identifier, and racing
// posts of one statistic, are settled by the database's unique keys and row locks.
class PostgresPlayerStore : public PlayerStore {
 public:
  explicit PostgresPlayerStore(std::shared_ptr<PgDatabase> database);

  std::optional<PlayerLoginResult> LogIn(const PlayerLogin& login) override;
  std::optional<PlayerRecord> FindPlayerBySession(const Sha256Digest& ticketHash,
                                                 std::int64_t issuedNotBefore) override;
  std::optional<PlayerRecord> FindPlayer(const std::string& playerId) override;
  void ForEachPlayer(const std::function<void(const PlayerRecord&)>& visit) override;
  void SetDisplayName(std::int64_t player, const std::string& displayName) override;

  std::map<std::string, std::string> TitleData() override;
  void SetTitleData(const std::string& key, const std::string& value) override;
  bool DeleteTitleData(const std::string& key) override;
  std::map<std::string, std::string> UserData(std::int64_t player) override;
  void SetUserData(std::int64_t player, const std::string& key, const std::string& value) override;
  bool DeleteUserData(std::int64_t player, const std::string& key) override;
  std::int64_t UserDataRevision() override;
  std::vector<std::int64_t> PlayersWithUserData(const std::string& key, const std::string& value) override;

  std::vector<StoredStatistic> PostStatistics(std::int64_t player, const std::vector<StatisticPost>& posts,
                                              std::int64_t now) override;
  void ForEachStatistic(const std::string& statistic, std::int64_t period,
                        const std::function<void(const StoredStatistic&)>& visit) override;
  std::vector<StoredStatistic> StatisticsOf(std::int64_t player) override;

 private:
  std::shared_ptr<PgDatabase> database_;
};

}  // namespace critter_server
