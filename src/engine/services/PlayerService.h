#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// The outcome of one player-service call: a value, or a readable error report.
template <class T>
struct ServiceResult {
  std::optional<T> value;
  std::string error;

  bool ok() const { return value.has_value(); }
  static ServiceResult Success(T v) { return {std::move(v), {}}; }
  static ServiceResult Failure(std::string report) { return {std::nullopt, std::move(report)}; }
};

// A call whose success carries nothing but the fact.
struct ServiceDone {};

struct PlayerLogin {
  std::string playerId;
  bool newlyCreated = false;
};

// Per-player data: key to a record whose value may be missing.
struct UserDataRecord {
  std::optional<std::string> value;
};

struct StatisticValue {
  std::string name;
  int32_t value = 0;
};

struct BoardEntry {
  int32_t position = 0;  // zero-based
  std::optional<std::string> displayName;  // missing when the player never set one
  int32_t value = 0;
  std::string playerId;
};

// The leaderboard and player-data service the game logs in to: a custom-identifier login, title
// data, per-player data, statistics, display names and board listings. Every call ends in exactly
// one call of its reply, always on the game thread and never from inside the call itself, so a
// caller may touch scene objects and stored settings from it. Nothing here blocks a frame.
class PlayerService {
 public:
  template <class T>
  using Reply = std::function<void(ServiceResult<T>)>;
  using TitleData = std::map<std::string, std::string>;
  // nullopt when the answer carried no data map at all.
  using UserData = std::optional<std::map<std::string, UserDataRecord>>;
  using Board = std::vector<BoardEntry>;

  virtual ~PlayerService() = default;

  // Known at once, without a request.
  virtual bool IsLoggedIn() const = 0;
  virtual void LoginWithCustomId(const std::string& customId, bool createAccount, Reply<PlayerLogin> reply) = 0;
  virtual void GetTitleData(Reply<TitleData> reply) = 0;
  virtual void GetUserData(Reply<UserData> reply) = 0;
  virtual void UpdateStatistics(std::vector<StatisticValue> statistics, Reply<ServiceDone> reply) = 0;
  // Answers the name now in force.
  virtual void UpdateDisplayName(const std::string& name, Reply<std::string> reply) = 0;
  virtual void GetLeaderboard(const std::string& statistic, int start, int maxRows, Reply<Board> reply) = 0;
  virtual void GetLeaderboardAroundPlayer(const std::string& statistic, int maxRows, Reply<Board> reply) = 0;

  // The app's service, installed by the app at start (tests install their own); may be null.
  static PlayerService* Default();
  static void SetDefault(PlayerService* service);
};

}  // namespace engine
