/*
 * Runs the leaderboard panel from opening to scrolled list. Opening it, or picking another mode on
 * a selector pair, goes through RequestListing to StartListing, which clears the old rows and asks
 * the player service for the board named by ReturnLeaderboardName. The answer comes back later
 * through ListingReply, and a generation counter lets only the newest request fill the list.
 * FillList then turns each entry into a stored record and a cell, and scrolls. Without a login the
 * panel shows its offline text instead, and Update asks again once PlayfabManager reports a login.
 */
#include "ranking/PlayfabLeaderboardManager.h"

#include <charconv>

#include "ads/AdmobDirector2.h"
#include "core/AppLanguage.h"
#include "core/KbCommonAction.h"
#include "core/KbPopUp.h"
#include "core/LocalizeManager.h"
#include "core/SettingsKeys.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/services/AudioSource.h"
#include "engine/services/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/Utf8.h"
#include "ranking/PlayfabManager.h"
#include "scenes/SceneObjectNames.h"

using engine::GameObject;
using Self = PlayfabLeaderboardManager;

namespace {

constexpr int kHapticSelectionChange = 0;
constexpr int kHapticLightImpact = 1;

// A button that is not set in a scene, or that has no Image, is skipped, so callers need no checks
// of their own.
void SetColour(const engine::Ref<GameObject>& button, engine::Color colour) {
  if (!button) return;
  if (auto* image = button->GetComponent<engine::Image>()) image->color = colour;
}

// Compares with the first mode only: whatever is not the first lights the second button. With
// Small selected and Normal as the first, the first button gets the inactive colour and the second
// the active one.
template <class Mode>
void ColourPair(Mode selected, Mode first, const engine::Ref<GameObject>& firstButton,
                const engine::Ref<GameObject>& secondButton, engine::Color active, engine::Color inactive) {
  SetColour(firstButton, selected == first ? active : inactive);
  SetColour(secondButton, selected == first ? inactive : active);
}

bool LanguageIsJapanese() { return LocalizeManager::Instance()->language == AppLanguage::Japanese; }

void SetChildText(GameObject* cell, const char* child, const std::string& text) {
  GameObject* object = cell->FindChild(child);
  if (auto* label = object ? object->GetComponent<engine::TextBase>() : nullptr) label->text = text;
}

// Length in UTF-16 units, as the name rule counts it.
size_t Utf16Length(std::string_view text) {
  // Walks the UTF-8 text one code point at a time. Code points from 0x10000 up need a surrogate
  // pair in UTF-16 and count as two, so "a" followed by one emoji from that range gives 1 + 2 = 3
  // units although it is five bytes long.
  size_t units = 0;
  for (size_t at = 0; at < text.size(); at += engine::Utf8::SequenceLength(text, at)) {
    units += engine::Utf8::Decode(text, at) >= 0x10000 ? 2 : 1;
  }
  return units;
}

}  // namespace

void Self::Start() {
  if (nameInputField) {
    // The listener holds a Ref rather than a bare this, so an edit that ends after the panel is
    // gone does nothing.
    const engine::Ref<Self> ref(this);
    nameInputField->onEndEdit.AddListener([ref](const std::string& text) {
      if (ref) ref->EditNameFieldEnd(text);
    });
  }
}

void Self::Update() {
  // Polled each frame, but cheap while online. Once a listing starts with both a login and a
  // service, ShowOffline clears showingOffline_, so the waiting panel sends its request once and
  // not on every frame.
  if (!showingOffline_ || !PlayfabManager::Instance()->successLogin) return;
  // Only while the panel is on screen; a closed one asks again when it opens.
  auto* popUp = gameObject().GetComponent<KbPopUp>();
  if (!popUp || !popUp->backgroundPanel || !popUp->backgroundPanel->activeInHierarchy()) return;
  RequestListing();
}

void Self::ShowPlayfabLeaderboard() {
  if (GameObject* sound = GameObject::Find(SceneObjectNames::ButtonSound)) {
    if (auto* source = sound->GetComponent<engine::AudioSource>()) source->Play();
  }
  if (auto* popUp = gameObject().GetComponent<KbPopUp>()) {
    // A ratio below 1.5 shrinks the panel: 1.33 opens at scale 0.75, while 1.5 itself and 1.78
    // open at full size.
    const bool shortScreen = KbCommonAction::Instance()->GetScreenTateYokoRation() < kShortScreenRatio;
    popUp->PopUp(shortScreen ? kShortScreenScale : 1.0f);
  }
  // Term and position go back to their defaults on each opening and the ground follows the game's
  // current one, while playfabMode keeps the last choice. All of them must be set before
  // ColourPairs and RequestListing, which read them.
  termMode = LeaderboardPlayfabTermMode::Month;
  positionMode = LeaderboardPlayfabPositionMode::AroundMe;
  groundMode = KbCommonAction::Instance()->groundMode == GroundMode::Small ? LeaderboardGroundMode::Small
                                                                          : LeaderboardGroundMode::Normal;
  ColourPairs();
  RequestListing();
  if (nameInputField) nameInputField->SetText(ReadSetting(SettingsKeys::userdisplayname));
}

// Paints all four pairs from the stored modes. The press handlers below pass the same buttons and
// colours to Choose, so a change to a pair has to be made in both places.
void Self::ColourPairs() {
  ColourPair(groundMode, LeaderboardGroundMode::Normal, groundNormalButton, groundSmallButton, mainActiveButtonColor,
             mainInactiveButtonColor);
  ColourPair(playfabMode, LeaderboardPlayfabMode::TowerHeght, towerHeightButton, towerCountButton,
             mainActiveButtonColor, mainInactiveButtonColor);
  ColourPair(positionMode, LeaderboardPlayfabPositionMode::Top, topRankButton, aroundMeButton, subActiveButtonColor,
             subInactiveButtonColor);
  ColourPair(termMode, LeaderboardPlayfabTermMode::All, allTermButton, thisMonthButton, subActiveButtonColor,
             subInactiveButtonColor);
}

// One press on a selector pair: recolour it, and on a change give the haptic, keep the choice and
// ask for the board it selects.
template <class Mode>
void Self::Choose(Mode mode, Mode& current, const Pair<Mode>& pair) {
  // Done before the equality test, so pressing the mode already selected still repaints the pair
  // but sends no request and gives no haptic.
  ColourPair(mode, pair.first, pair.firstButton, pair.secondButton, pair.active, pair.inactive);
  if (mode == current) return;
  if (pair.selectionHaptic) KbCommonAction::Instance()->HapticAction(kHapticSelectionChange);
  else KbCommonAction::Instance()->ButtonPressedHaptic();
  // current refers to the panel's own mode field. It has to change before RequestListing, because
  // the board name and the kind of listing are worked out from the fields.
  current = mode;
  RequestListing();
}

// The first mode in the braces belongs to the first button, and swapping one without the other
// would light the wrong button. The Pair refers to the button fields instead of copying them, so
// it must not be kept beyond this call.
void Self::GroundModeButtonPressed(LeaderboardGroundMode mode) {
  Choose(mode, groundMode, {LeaderboardGroundMode::Normal, groundNormalButton, groundSmallButton,
                            mainActiveButtonColor, mainInactiveButtonColor, false});
}

void Self::PlayfabModeButtonPressed(LeaderboardPlayfabMode mode) {
  Choose(mode, playfabMode, {LeaderboardPlayfabMode::TowerHeght, towerHeightButton, towerCountButton,
                             mainActiveButtonColor, mainInactiveButtonColor, false});
}

void Self::PositionModeButtonPressed(LeaderboardPlayfabPositionMode mode) {
  Choose(mode, positionMode, {LeaderboardPlayfabPositionMode::Top, topRankButton, aroundMeButton,
                              subActiveButtonColor, subInactiveButtonColor, false});
}

// The term pair ticks like a picker wheel rather than a button.
void Self::TermModeButtonPressed(LeaderboardPlayfabTermMode mode) {
  Choose(mode, termMode, {LeaderboardPlayfabTermMode::All, allTermButton, thisMonthButton, subActiveButtonColor,
                          subInactiveButtonColor, true});
}

// The position is not part of the board's name: top and around-me read the same board and differ
// only in the service call used.
void Self::RequestListing() {
  if (positionMode == LeaderboardPlayfabPositionMode::AroundMe) GetLeaderboardDataAround();
  else GetLeaderboardData();
}

// Leaves the cells in place, unlike ClosePlayfab; the next StartListing clears them before new
// rows arrive.
void Self::CloseButtonPressed() {
  if (auto* popUp = gameObject().GetComponent<KbPopUp>()) popUp->Close();
  // Back on the end menu, whose rectangle banner the board had hidden.
  if (engine::SceneManager::ActiveSceneName() == "GameScene") AdmobDirector2::Instance()->ReshowRectangleBanner();
}

void Self::ClosePlayfab() {
  ClearCells();
  if (auto* popUp = gameObject().GetComponent<KbPopUp>()) popUp->Close();
  KbCommonAction::Instance()->HapticAction(kHapticLightImpact);
}

// The ban wins over a blank name, and a blank name over padding. "Al" has two units and becomes
// "Al" plus three spaces, "Abe" stays as it is, and an empty or all-space text becomes "No name".
// Only the space character counts as blank here.
std::string Self::CleanedDisplayName(const std::string& fieldString, bool nameBan) {
  // Short names are padded so the service's three-character minimum accepts them.
  const std::string padded = Utf16Length(fieldString) > 2 ? fieldString : fieldString + "   ";
  const size_t first = fieldString.find_first_not_of(' ');
  const bool blank = first == std::string::npos;
  if (nameBan) return "No name.";
  if (blank) return "No name";
  return padded;
}

void Self::EditNameFieldEnd(const std::string& fieldString) {
  // Read at every edit and not kept, since PlayfabManager may rewrite the flag when the user data
  // arrives after a login.
  const bool nameBan = ReadSetting(SettingsKeys::name_ban);
  PlayfabManager::Instance()->UpdateUserTitleDisplayNameRequest(CleanedDisplayName(fieldString, nameBan));
}

// Small ground, TowerCount and Month give "TowerCountGroundSmall_Month". These names have to match
// the statistics PlayfabManager::ResultStatistics posts to, or the panel would list a board that
// no result reaches.
std::string Self::ReturnLeaderboardName() const {
  const bool small = groundMode == LeaderboardGroundMode::Small;
  const bool height = playfabMode == LeaderboardPlayfabMode::TowerHeght;
  std::string name = height ? (small ? "TowerHeightGroundSmall" : "TowerHeight")
                            : (small ? "TowerCountGroundSmall" : "TowerCount");
  return name + (termMode == LeaderboardPlayfabTermMode::All ? "_All" : "_Month");
}

// Cells are found by their tag, as the panel keeps no pointers to them; a cell template without
// kCellTag would leave its rows behind.
void Self::ClearCells() {
  leaderboardinfos.clear();
  for (GameObject* cell : GameObject::FindGameObjectsWithTag(kCellTag)) GameObject::Destroy(cell);
}

void Self::ShowOffline(bool offline) {
  // Set before the label check, so the retry in Update works even in a scene that has no offline
  // label.
  showingOffline_ = offline;
  if (!offlineText) return;
  offlineText->text = offline ? (LanguageIsJapanese() ? kOfflineTextJp : kOfflineTextEn) : "";
  offlineText->gameObject().SetActive(offline);
}

engine::PlayerService::Reply<engine::PlayerService::Board> Self::ListingReply() {
  // Taking a new number makes earlier replies stale. If request 4 is still open when request 5
  // starts, the answer to 4 finds the counter at 5 and is dropped, whichever arrives first.
  const uint64_t generation = ++listingGeneration_;
  return [ref = engine::Ref<Self>(this), generation](engine::ServiceResult<engine::PlayerService::Board> result) {
    // The panel may be gone with its scene, or a newer listing may have been asked for since.
    if (!ref || !ref->alive() || ref->listingGeneration_ != generation) return;
    // The old rows were already cleared when the request went out, so a failure leaves the list
    // empty.
    if (!result.ok()) {
      engine::Log::Warning("PlayfabLeaderboardManager: failure: " + result.error);
      return;
    }
    ref->FillList(*result.value);
  };
}

void Self::GetLeaderboardData() { StartListing(false); }

void Self::GetLeaderboardDataAround() { StartListing(true); }

void Self::StartListing(bool aroundPlayer) {
  ClearCells();
  PlayfabManager* manager = PlayfabManager::Instance();
  engine::PlayerService* service = manager->Service();
  // Either one missing means offline: successLogin is false until a login succeeds, and the
  // service pointer may be null.
  const bool offline = !manager->successLogin || !service;
  ShowOffline(offline);
  if (offline) {
    ++listingGeneration_;  // an answer still on its way belongs to the old listing
    return;
  }
  if (aroundPlayer) service->GetLeaderboardAroundPlayer(ReturnLeaderboardName(), kAroundRows, ListingReply());
  else service->GetLeaderboard(ReturnLeaderboardName(), 0, kTopRows, ListingReply());
}

void Self::FillList(const engine::PlayerService::Board& board) {
  int ownRow = -1;
  const std::string& me = PlayfabManager::Instance()->myplayfabid;
  for (const engine::BoardEntry& entry : board) {
    // Taken before the push, so the current size is the index this entry is about to get: the
    // third entry finds size 2. The empty check keeps an entry with an empty id from passing as
    // the player when no id is known.
    if (!me.empty() && entry.playerId == me) ownRow = static_cast<int>(leaderboardinfos.size());
    LeaderboardInfo info;
    info.pos = entry.position;
    info.displayname = entry.displayName.value_or("");
    info.value = entry.value;
    info.playfabid = entry.playerId;
    leaderboardinfos.push_back(info);
    AddCell(info);
  }
  // The top of a board reads from first place; the rows around the player centre on the player.
  ScrollToRow(positionMode == LeaderboardPlayfabPositionMode::AroundMe ? ownRow : -1);
}

// Expects the ScrollView on the direct parent of scrollviewContent, and relies on the cells being
// its children in the order of the listed rows.
void Self::ScrollToRow(int index) {
  if (!scrollviewContent) return;
  engine::Transform* parent = scrollviewContent->transform().parent();
  auto* list = parent ? parent->gameObject().GetComponent<engine::ScrollView>() : nullptr;
  if (!list) return;
  auto* layout = scrollviewContent->GetComponent<engine::VerticalLayoutGroup>();
  const auto& rows = scrollviewContent->transform().children();
  // An index of -1 lands here, both for top listings and when the player is not among the rows.
  if (index < 0 || static_cast<size_t>(index) >= rows.size() || !layout) {
    list->SetScrollOffset(0);
    return;
  }
  auto* row = rows[static_cast<size_t>(index)]->gameObject().GetComponent<engine::RectTransform>();
  auto* viewport = list->GetComponent<engine::RectTransform>();
  if (!row || !viewport) return;
  const float rowHeight = row->sizeDelta.y;
  // Works out the row's place from the layout's settings rather than from its transform. With
  // padding 10, rows of 100 and spacing 5, row 6 starts at 10 + 6 * 105 = 640; its middle is 690,
  // and a viewport 600 high gives the offset 690 - 300 = 390.
  const float rowTop = layout->paddingTop + static_cast<float>(index) * (rowHeight + layout->spacing);
  list->SetScrollOffset(rowTop + rowHeight / 2 - viewport->size().y / 2);
}

// Positions count from zero, so 0 reads "1". Widened to 64 bits first, since adding one to the
// largest int32_t would overflow.
std::string Self::RankText(int32_t pos) { return std::to_string(static_cast<int64_t>(pos) + 1); }

std::string Self::RateText(int32_t value, LeaderboardPlayfabMode mode, bool japanese) {
  if (mode == LeaderboardPlayfabMode::TowerCount) return std::to_string(value) + (japanese ? " 匹" : "");
  // Heights come in hundredths. Seven significant digits hide the float's rounding error and the
  // general format drops trailing zeros: 1234 gives "12.34 m", 50 gives "0.5 m" and 1200 gives "12
  // m". to_chars ignores the locale, so the decimal sign is a point in every language.
  const float metres = static_cast<float>(value) / 100.0f;
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, metres, std::chars_format::general, 7);
  return std::string(buffer, result.ptr) + " m";
}

// FillList turns a missing name into an empty one, so both cases end up here.
std::string Self::NameText(const std::string& displayname) { return displayname.empty() ? "No name" : displayname; }

void Self::AddCell(const LeaderboardInfo& info) {
  GameObject* cell = engine::Resources::Instantiate(kCellTemplate);
  if (!cell) return;
  if (scrollviewContent) cell->transform().SetParent(&scrollviewContent->transform(), false);
  SetChildText(cell, "CellRankText", RankText(info.pos));
  // playfabMode still fits the values: Choose starts a new listing on each change of mode, and
  // that makes answers for the previous mode stale.
  SetChildText(cell, "CellRateText", RateText(info.value, playfabMode, LanguageIsJapanese()));
  SetChildText(cell, "CellUserNameText", NameText(info.displayname));
  const std::string& me = PlayfabManager::Instance()->myplayfabid;
  // The same empty-id guard as in FillList; without it, rows with an empty id would be marked as
  // the player's own before a login.
  if (!me.empty() && info.playfabid == me) {
    if (auto* image = cell->GetComponent<engine::Image>()) image->color = kOwnRowColor;
  }
}
