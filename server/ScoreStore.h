#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace critter_server {

// The two platforms a game can be played on; each has its own daily ranks.
enum class ScoreMode : int { Normal = 0, Small = 1 };

using TokenHash = std::array<std::uint8_t, 32>;

struct NewAccount {
  std::string name;
  std::string zoid;
  std::string displayName;
  std::string passwordHash;  // PasswordHasher's encoded form, never the password
};

struct AccountRecord {
  std::int64_t id = 0;
  std::string name;
  std::string zoid;
  std::string displayName;
  std::string passwordHash;
};

struct ScoreEntry {
  std::int64_t accountId = 0;
  std::string zoid;
  std::int64_t day = 0;  // days since 1970-01-01, UTC
  ScoreMode mode = ScoreMode::Normal;
  int height = 0;
  int count = 0;
  std::string displayName;
  std::string clientTime;  // the game's own clock, kept for support questions only
  std::int64_t receivedAt = 0;  // server clock, seconds since the epoch
};

struct DailyBest {
  std::string zoid;
  int height = 0;
  int count = 0;
};

// The two values a daily best is ranked by.
enum class DailyKind : int { Height = 0, Count = 1 };

struct DailyTopEntry {
  std::string displayName;  // from the player's latest submission
  int value = 0;
};

enum class CreateAccountResult { Created, NameTaken, ZoidTaken };

// Persistent state of critter-server. Every write has reached stable storage when it returns,
// so a reply sent after it never acknowledges something a crash can take back. Safe to call
// from many threads at once.
class ScoreStore {
 public:
  virtual ~ScoreStore() = default;

  // Creates the account and its first token together.
  virtual CreateAccountResult CreateAccount(const NewAccount& account, const TokenHash& token,
                                            std::int64_t now) = 0;
  virtual std::optional<AccountRecord> FindAccountByName(const std::string& name) = 0;

  // Adds a token and forgets the account's tokens beyond the newest keepNewest.
  virtual void AddToken(std::int64_t accountId, const TokenHash& token, std::int64_t now,
                        int keepNewest) = 0;
  // Accounts whose token was issued at or after issuedNotBefore.
  virtual std::optional<AccountRecord> FindAccountByToken(const TokenHash& token,
                                                          std::int64_t issuedNotBefore) = 0;

  // Keeps the submission and raises the player's best of that day and mode.
  virtual void RecordScore(const ScoreEntry& entry) = 0;
  // The same for many entries in one transaction (imports, benchmarks).
  virtual void RecordScores(const std::vector<ScoreEntry>& entries) = 0;
  virtual std::vector<DailyBest> LoadDailyBests(std::int64_t day, ScoreMode mode) = 0;
  // The best of the day by one value, highest first (equal values by game id), at most limit.
  virtual std::vector<DailyTopEntry> LoadDailyTop(std::int64_t day, ScoreMode mode, DailyKind kind,
                                                  int limit) = 0;
  virtual std::vector<ScoreEntry> LoadScoresOf(const std::string& zoid) = 0;
};

}  // namespace critter_server
