#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/GroundMode.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/services/PlayerService.h"

// App-wide client of the leaderboard and player-data service: logs in with the install's own
// custom identifier when the title starts, copies the title switches (minimum version, daily-rank
// stop) and the player's moderation flags into the stored settings, posts each finished game to
// the four statistics of its ground mode, and sends display-name changes. Failures are logged and
// dropped; the custom identifier is the player's only credential and never reaches a log.
class PlayfabManager : public engine::Component {
 public:
  static engine::Ref<PlayfabManager> mInstance;
  static const std::string passwordChars;
  static constexpr int kCustomIdLength = 20;

  bool successLogin = false;
  std::string myplayfabid;

  // nullptr: the app's service (engine::PlayerService::Default()). Tests plug in their own.
  engine::PlayerService* service = nullptr;

  // The registered instance, or a new persistent "PlayfabManager" object carrying one.
  static PlayfabManager* Instance();

  void Awake() override;

  void LoginPlayfab();
  std::string GetAndGenerateIDForPlayfab();
  std::string GenerateRandomStr_v2(int length);
  void PostScoreToLeaderboardPlayfab(float towerHeight, int towerCount);
  void UpdateUserTitleDisplayNameRequest(const std::string& newname);
  void GoToStorePage();

  // The statistics one finished game posts, in the order they are sent.
  static std::vector<engine::StatisticValue> ResultStatistics(GroundMode mode, float towerHeight, int towerCount);
  // The build's version as a number (1.5), or nothing when it is not one.
  static std::optional<float> BuildVersion();
  // A decimal number text ("1.5", " 2 "); nothing for anything else.
  static std::optional<float> ParseVersion(std::string_view text);
  // "true"/"false" in any letter case; nothing for anything else.
  static std::optional<bool> ParseBooleanText(std::string_view text);

 // The service in use; may be null when the app has none.
  engine::PlayerService* Service() const;

 private:
  void OnLoginSuccess(const engine::PlayerLogin& result);
  void OnLoginFailure(const std::string& error);
  void ClientGetTitleData();
  void OnTitleData(const engine::PlayerService::TitleData& data);
  void ClientGetUserData();
  void OnUserData(const engine::PlayerService::UserData& data);
  void CheckAppUpdateVersion(float requireVersion);
};
