#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace critter_server {

using Sha256Digest = std::array<std::uint8_t, 32>;

struct PlayerRecord {
  std::int64_t id = 0;       // the store's own row number
  std::string playerId;      // 16 hex digits, what clients see
  std::string displayName;   // "" until the player sets one
};

struct PlayerLogin {
  // The digest of the custom identifier; the identifier itself is never stored.
  Sha256Digest customIdHash{};
  bool createAccount = false;
  std::string newPlayerId;  // used when the player is created
  Sha256Digest ticketHash{};
  std::int64_t now = 0;
  int keepSessions = 8;
};

struct PlayerLoginResult {
  PlayerRecord player;
  bool newlyCreated = false;
};

// One statistic of one post, for the period the post belongs to.
struct StatisticPost {
  std::string statistic;
  std::int64_t period = 0;
  int value = 0;
};

// What a player holds on one board: the best value and the post that first reached it.
struct StoredStatistic {
  std::string statistic;
  std::int64_t period = 0;
  std::int64_t player = 0;
  int value = 0;
  std::int64_t reachedSeq = 0;
};

// Players, their sessions, title and user data and statistics. Every write is durable when it
// returns. Safe to call from many threads at once.
class PlayerStore {
 public:
  virtual ~PlayerStore() = default;

  // Finds (or, when asked, creates) the player and starts a session, in one write. Nothing
  // when the identifier is unknown and creation was not asked for.
  virtual std::optional<PlayerLoginResult> LogIn(const PlayerLogin& login) = 0;
  // The player of a session issued at or after issuedNotBefore.
  virtual std::optional<PlayerRecord> FindPlayerBySession(const Sha256Digest& ticketHash,
                                                         std::int64_t issuedNotBefore) = 0;
  virtual std::optional<PlayerRecord> FindPlayer(const std::string& playerId) = 0;
  // Every player, in row order (rebuilding the in-memory directory).
  virtual void ForEachPlayer(const std::function<void(const PlayerRecord&)>& visit) = 0;
  virtual void SetDisplayName(std::int64_t player, const std::string& displayName) = 0;

  virtual std::map<std::string, std::string> TitleData() = 0;
  virtual void SetTitleData(const std::string& key, const std::string& value) = 0;
  virtual bool DeleteTitleData(const std::string& key) = 0;
  virtual std::map<std::string, std::string> UserData(std::int64_t player) = 0;
  // User data writes also raise UserDataRevision, which running servers watch for bans.
  virtual void SetUserData(std::int64_t player, const std::string& key, const std::string& value) = 0;
  virtual bool DeleteUserData(std::int64_t player, const std::string& key) = 0;
  virtual std::int64_t UserDataRevision() = 0;
  // Players whose user data holds the key with exactly this value.
  virtual std::vector<std::int64_t> PlayersWithUserData(const std::string& key, const std::string& value) = 0;

  // Raises each statistic to the posted value where that is higher, all in one transaction,
  // and returns what the player holds afterwards, in the order posted.
  virtual std::vector<StoredStatistic> PostStatistics(std::int64_t player,
                                                      const std::vector<StatisticPost>& posts,
                                                      std::int64_t now) = 0;
  // Every player's value on one board.
  virtual void ForEachStatistic(const std::string& statistic, std::int64_t period,
                                const std::function<void(const StoredStatistic&)>& visit) = 0;
  virtual std::vector<StoredStatistic> StatisticsOf(std::int64_t player) = 0;
};

}  // namespace critter_server
