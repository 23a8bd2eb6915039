#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/services/PlayerService.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "ranking/LeaderboardInfo.h"

// The leaderboard panel: picks one of the eight boards by ground, score kind, position (top or
// around the player) and term, lists its rows as "PlayfabCell" cells with the player's own row
// marked, and holds the player's display name. Each scene carries its own panel. Without a login
// in this run the panel opens empty and says that the boards are offline.
class PlayfabLeaderboardManager : public engine::Component {
 public:
  enum class LeaderboardGroundMode : int32_t { Normal = 0, Small = 1 };
  enum class LeaderboardPlayfabPositionMode : int32_t { Top = 0, AroundMe = 1 };
  enum class LeaderboardPlayfabTermMode : int32_t { All = 0, Month = 1 };
  enum class LeaderboardPlayfabMode : int32_t { TowerHeght = 0, TowerCount = 1 };
  enum class LeaderboardPastRecordViewMode : int32_t { TowerHeght = 0, TowerCount = 1 };

  static constexpr int kTopRows = 100;
  static constexpr int kAroundRows = 13;
  static constexpr float kShortScreenRatio = 1.5f;
  static constexpr float kShortScreenScale = 0.75f;
  static constexpr engine::Color kOwnRowColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};
  static constexpr const char* kCellTemplate = "PlayfabCell";
  static constexpr const char* kCellTag = "RankingCell";
  static constexpr const char* kOfflineTextJp = "ランキングは今オフラインです";
  static constexpr const char* kOfflineTextEn = "The leaderboards are offline right now.";

  std::vector<LeaderboardInfo> leaderboardinfos;
  float defaultx = 0;
  float defaulty = 0;
  LeaderboardPlayfabTermMode termMode = LeaderboardPlayfabTermMode::Month;
  LeaderboardPlayfabPositionMode positionMode = LeaderboardPlayfabPositionMode::AroundMe;
  LeaderboardPlayfabMode playfabMode = LeaderboardPlayfabMode::TowerHeght;
  LeaderboardGroundMode groundMode = LeaderboardGroundMode::Normal;
  engine::Ref<engine::GameObject> groundNormalButton;
  engine::Ref<engine::GameObject> groundSmallButton;
  engine::Ref<engine::GameObject> towerHeightButton;
  engine::Ref<engine::GameObject> towerCountButton;
  engine::Ref<engine::GameObject> topRankButton;
  engine::Ref<engine::GameObject> aroundMeButton;
  engine::Ref<engine::GameObject> allTermButton;
  engine::Ref<engine::GameObject> thisMonthButton;
  engine::Color subActiveButtonColor{248 / 255.0f, 192 / 255.0f, 55 / 255.0f, 1};
  engine::Color subInactiveButtonColor{176 / 255.0f, 176 / 255.0f, 176 / 255.0f, 1};
  engine::Color mainActiveButtonColor{248 / 255.0f, 192 / 255.0f, 55 / 255.0f, 1};
  engine::Color mainInactiveButtonColor{159 / 255.0f, 159 / 255.0f, 159 / 255.0f, 1};
  std::vector<std::string> favoriteAnimalSprites;
  engine::Ref<engine::GameObject> scrollviewContent;
  bool isEventMode = false;
  bool isRecordView = false;
  LeaderboardPastRecordViewMode pastRecordViewMode = LeaderboardPastRecordViewMode::TowerHeght;
  engine::Ref<engine::InputField> nameInputField;
  // Shown instead of rows while this run has no login.
  engine::Ref<engine::Text> offlineText;

  void Start() override;
  // Fills an offline panel once this run's login has come through.
  void Update() override;

  void ShowPlayfabLeaderboard();
  void GroundModeButtonPressed(LeaderboardGroundMode mode);
  void PlayfabModeButtonPressed(LeaderboardPlayfabMode mode);
  void PositionModeButtonPressed(LeaderboardPlayfabPositionMode mode);
  void TermModeButtonPressed(LeaderboardPlayfabTermMode mode);
  void CloseButtonPressed();
  void ClosePlayfab();
  void EditNameFieldEnd(const std::string& fieldString);
  void GetLeaderboardData();
  void GetLeaderboardDataAround();

  std::string ReturnLeaderboardName() const;

  // The texts of a row's cell.
  static std::string RankText(int32_t pos);
  static std::string RateText(int32_t value, LeaderboardPlayfabMode mode, bool japanese);
  static std::string NameText(const std::string& displayname);
  // The name sent for what the player typed, given the stored "name_ban".
  static std::string CleanedDisplayName(const std::string& fieldString, bool nameBan);

 private:
  template <class Mode>
  struct Pair {
    Mode first;
    const engine::Ref<engine::GameObject>& firstButton;
    const engine::Ref<engine::GameObject>& secondButton;
    engine::Color active;
    engine::Color inactive;
    bool selectionHaptic;
  };
  template <class Mode>
  void Choose(Mode mode, Mode& current, const Pair<Mode>& pair);
  void StartListing(bool aroundPlayer);
  void ColourPairs();
  void RequestListing();
  void ClearCells();
  // Starts a listing; only the newest one's answer is shown.
  engine::PlayerService::Reply<engine::PlayerService::Board> ListingReply();
  void FillList(const engine::PlayerService::Board& board);
  void AddCell(const LeaderboardInfo& info);
  void ShowOffline(bool offline);
  // Centres the list on a row (the player's own after an around-me listing), else the top.
  void ScrollToRow(int index);

  uint64_t listingGeneration_ = 0;
  bool showingOffline_ = false;
};
