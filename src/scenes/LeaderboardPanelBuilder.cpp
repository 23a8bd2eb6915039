/*
 * Assembles the ranking popup from UI objects and hands the parts to a PlayfabLeaderboardManager
 * component through its public fields. Build registers the row template, creates the popup and
 * puts the manager on the popup's own object, while the visible elements go on its contents card.
 * The helpers for selectors, list and name field then each fill their share of the manager's
 * fields. Taps travel the other way: button listeners hold an engine::Ref to the manager and call
 * its handlers. No ranking data is loaded here, so the list starts without rows.
 */
#include "scenes/LeaderboardPanelBuilder.h"

#include <string>

#include "core/KbPanelFactory.h"
#include "core/KbPopUp.h"
#include "core/LocalizeUI.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/FontSizeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiStyle.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "ranking/PlayfabLeaderboardManager.h"

using engine::Color;
using engine::GameObject;
using engine::UiFactory;
using engine::UiStyle;
using engine::Vec2;
using L = LeaderboardPanelBuilder;
using View = PlayfabLeaderboardManager;

namespace {

// Anchors as fractions of the parent, with y = 1 at the top. Offsets from kTop therefore go down
// with negative y, and offsets from kTopRight and kRight go inwards with negative x.
constexpr Vec2 kTop{0.5f, 1.0f};
constexpr Vec2 kTopRight{1.0f, 1.0f};
constexpr Vec2 kLeft{0.0f, 0.5f};
constexpr Vec2 kRight{1.0f, 0.5f};
constexpr Color kCellColour{1, 1, 1, 1};
constexpr Color kListBack{0.93f, 0.94f, 0.96f, 1};

// Null when the button has no child named "Text" or that child carries no Text component.
engine::Text* CaptionOf(engine::Button* button) {
  GameObject* caption = button->gameObject().FindChild("Text");
  return caption ? caption->GetComponent<engine::Text>() : nullptr;
}

// Makes a pill-shaped button placed from the card's top centre. The label is passed empty because
// LocalizeUI supplies the caption from the two strings.
engine::Button* SelectorButton(GameObject* card, const std::string& name, Vec2 pos, Vec2 size, float fontSize,
                               const std::string& jp, const std::string& en) {
  engine::Button* button = UiFactory::CreateButton(card, name, "", {kTop, pos, size}, Color::White());
  // Half the height gives fully round ends: a 76 high button gets a radius of 38.
  button->image()->cornerRadius = size.y / 2;
  button->image()->shadowColor = Color::Clear();
  engine::Text* caption = CaptionOf(button);
  caption->fontSize = fontSize;
  LocalizeUI::AttachText(caption, jp, en);
  return button;
}

// Mode is deduced from the handler and from both values, so pairing a handler with values of
// another enum does not compile. The listeners capture by value, since they run long after this
// function has returned.
template <class Mode>
void BindPair(const engine::Ref<View>& view, engine::Button* first, engine::Button* second,
              void (View::*handler)(Mode), Mode firstMode, Mode secondMode) {
  first->onClick.AddListener([view, handler, firstMode] {
    // Tested at click time, not at binding time, so a click does nothing once the Ref is empty.
    if (view) (view.get()->*handler)(firstMode);
  });
  second->onClick.AddListener([view, handler, secondMode] {
    if (view) (view.get()->*handler)(secondMode);
  });
}

// `pos` is the label's centre measured from the anchor, so callers add half the width to an edge
// distance. Colour and weight are defaults that BuildCell overrides for some columns.
engine::Text* CellText(GameObject* cell, const char* name, Vec2 anchor, Vec2 pos, float width, engine::TextAlign align) {
  engine::Text* label = UiFactory::CreateText(cell, name, "", {anchor, pos, {width, L::kCellHeight}}, L::kCellFontSize);
  label->alignment = align;
  label->color = UiStyle::kText;
  return label;
}

// Builds one list row with empty texts. In a 610 wide row the rank spans 16 to 106, the name 116
// to 406 and the rate 414 to 594, so widening one column means moving its neighbour. The object
// name and tag come from the manager's constants and must stay in step with them.
GameObject* BuildCell(engine::Scene& scene) {
  GameObject* cell = scene.CreateGameObject(View::kCellTemplate);
  cell->tag = View::kCellTag;
  auto* rect = cell->AddComponent<engine::RectTransform>();
  rect->sizeDelta = {L::kListSize.x, L::kCellHeight};
  auto* back = cell->AddComponent<engine::Image>();
  back->color = kCellColour;
  back->cornerRadius = UiStyle::kFieldRadius;
  // Keeps the row's background out of pointer hit tests.
  back->raycastTarget = false;
  engine::Text* rank = CellText(cell, "CellRankText", kLeft, {L::kCellRankX + L::kCellRankWidth / 2, 0},
                                L::kCellRankWidth, engine::TextAlign::MiddleCenter);
  rank->bold = true;
  rank->color = UiStyle::kPrimary;
  CellText(cell, "CellUserNameText", kLeft, {L::kCellNameX + L::kCellNameWidth / 2, 0}, L::kCellNameWidth,
           engine::TextAlign::MiddleLeft);
  engine::Text* rate = CellText(cell, "CellRateText", kRight, {-(L::kCellRankX + L::kCellRateWidth / 2), 0},
                                L::kCellRateWidth, engine::TextAlign::MiddleRight);
  rate->bold = true;
  return cell;
}

// Creates the four pairs, binds each to one handler, then stores the buttons in the manager. Main
// buttons are 284 wide at x = ±150, which leaves a gap of 16 between them.
void BuildSelectors(GameObject* card, View* view) {
  const engine::Ref<View> ref(view);
  using Ground = View::LeaderboardGroundMode;
  using Kind = View::LeaderboardPlayfabMode;
  using Position = View::LeaderboardPlayfabPositionMode;
  using Term = View::LeaderboardPlayfabTermMode;

  engine::Button* normal = SelectorButton(card, "GroundNormalButton", {-L::kMainPairX, L::kGroundY}, L::kMainPairSize,
                                          L::kMainFontSize, "ふつう", "Normal");
  engine::Button* small = SelectorButton(card, "GroundSmallButton", {L::kMainPairX, L::kGroundY}, L::kMainPairSize,
                                         L::kMainFontSize, "ちいさい", "Small");
  BindPair(ref, normal, small, &View::GroundModeButtonPressed, Ground::Normal, Ground::Small);
  engine::Button* height = SelectorButton(card, "TowerHeightButton", {-L::kMainPairX, L::kKindY}, L::kMainPairSize,
                                          L::kMainFontSize, "高さ", "Height");
  engine::Button* count = SelectorButton(card, "TowerCountButton", {L::kMainPairX, L::kKindY}, L::kMainPairSize,
                                         L::kMainFontSize, "匹数", "Animals");
  BindPair(ref, height, count, &View::PlayfabModeButtonPressed, Kind::TowerHeght, Kind::TowerCount);

  // Each small button is 146 wide and the step is 150, so a pair has a gap of 4. The position pair
  // ends at -8 and the term pair starts at 8.
  const float left = L::kSubPairLeftX, right = L::kSubPairRightX, step = L::kSubPairStep;
  engine::Button* top = SelectorButton(card, "TopRankButton", {left, L::kSubY}, L::kSubPairSize, L::kSubFontSize,
                                       "トップ", "Top");
  engine::Button* around = SelectorButton(card, "AroundMeButton", {left + step, L::kSubY}, L::kSubPairSize,
                                          L::kSubFontSize, "自分の周り", "Around me");
  BindPair(ref, top, around, &View::PositionModeButtonPressed, Position::Top, Position::AroundMe);
  engine::Button* all = SelectorButton(card, "AllTermButton", {right, L::kSubY}, L::kSubPairSize, L::kSubFontSize,
                                       "全期間", "All time");
  engine::Button* month = SelectorButton(card, "ThisMonthButton", {right + step, L::kSubY}, L::kSubPairSize,
                                         L::kSubFontSize, "今月", "This month");
  BindPair(ref, all, month, &View::TermModeButtonPressed, Term::All, Term::Month);
  // Each row of selectors shows its captions at one size.
  engine::FontSizeGroup::Of({CaptionOf(normal), CaptionOf(small), CaptionOf(height), CaptionOf(count)});
  // Position and term share one row, so their four captions form one group. The group above spans
  // two rows, ground and kind.
  engine::FontSizeGroup::Of({CaptionOf(top), CaptionOf(around), CaptionOf(all), CaptionOf(month)});

  view->groundNormalButton = &normal->gameObject();
  view->groundSmallButton = &small->gameObject();
  view->towerHeightButton = &height->gameObject();
  view->towerCountButton = &count->gameObject();
  view->topRankButton = &top->gameObject();
  view->aroundMeButton = &around->gameObject();
  view->allTermButton = &all->gameObject();
  view->thisMonthButton = &month->gameObject();
}

// The backing image and the scroll view use the same position and size, so they must be moved
// together. The image comes first so that the list lies over it.
void BuildList(GameObject* card, View* view) {
  engine::Image* back = UiFactory::CreateImage(card, "RankingListBack", {kTop, L::kListPos, L::kListSize}, kListBack,
                                               UiStyle::kFieldRadius);
  back->raycastTarget = false;
  engine::ScrollView* list = UiFactory::CreateScrollView(card, "RankingList", {kTop, L::kListPos, L::kListSize});
  GameObject* content = &list->content->gameObject();
  // Rows are 84 high with 8 between them, a pitch of 92, so a 600 high list holds six full rows
  // and part of a seventh. Without a layout group the spacing is skipped and the content is still
  // handed over.
  if (auto* layout = content->GetComponent<engine::VerticalLayoutGroup>()) {
    layout->spacing = L::kListSpacing;
    layout->paddingTop = L::kListSpacing;
    layout->paddingBottom = L::kListSpacing;
  }
  view->scrollviewContent = content;

  // Shares the list's centre and is 60 narrower, which leaves 30 free on each side. It starts
  // empty and inactive.
  engine::Text* offline = UiFactory::CreateText(card, "OfflineText", "", {kTop, L::kListPos, {L::kListSize.x - 60, 200}},
                                                L::kOfflineFontSize);
  offline->color = UiStyle::kTextMuted;
  offline->gameObject().SetActive(false);
  view->offlineText = offline;
}

// Label and field share one line: the label ends at x = -161 and the field starts at -160, so
// neither can grow without moving the other.
void BuildNameField(GameObject* card, View* view) {
  engine::Text* label = UiFactory::CreateText(card, "NameLabel", "", {kTop, L::kNameLabelPos, L::kNameLabelSize},
                                              UiStyle::kBodySize);
  label->color = UiStyle::kTextMuted;
  label->bold = true;
  LocalizeUI::AttachText(label, "なまえ", "Name");
  engine::InputField* field = UiFactory::CreateInputField(card, "NameInputField", "", {kTop, L::kNameFieldPos, L::kNameFieldSize});
  field->characterLimit = L::kNameCharacterLimit;
  if (field->placeholder) LocalizeUI::AttachText(field->placeholder.get(), "なまえを入力", "Your name");
  view->nameInputField = field;
}

}  // namespace

// Registers the function, not a finished row, so no scene is needed at this point. Build calls it
// each time, which repeats the same name and function.
void LeaderboardPanelBuilder::RegisterCellTemplate() { engine::Resources::Register(View::kCellTemplate, BuildCell); }

// The manager has to exist before the three helpers run, because they write straight into its
// fields.
PlayfabLeaderboardManager* LeaderboardPanelBuilder::Build(GameObject* canvas) {
  RegisterCellTemplate();
  KbPopUp* popUp = KbPanelFactory::CreatePopUp(canvas, "LeaderboardView", kCardSize);
  GameObject* card = popUp->contents.get();
  auto* view = popUp->gameObject().AddComponent<View>();

  engine::Text* header = UiFactory::CreateText(card, "Header", "", {kTop, kHeaderPos, {500, 80}}, kHeaderFontSize);
  header->bold = true;
  header->color = UiStyle::kText;
  LocalizeUI::AttachText(header, "ランキング", "Leaderboard");
  engine::Button* close = UiFactory::CreateButton(card, "CloseButton", "×", {kTopRight, kClosePos, kCloseSize},
                                                  UiStyle::kTextMuted);
  close->image()->cornerRadius = kCloseSize.y / 2;
  const engine::Ref<View> ref(view);
  close->onClick.AddListener([ref] {
    if (ref) ref->CloseButtonPressed();
  });

  BuildSelectors(card, view);
  BuildList(card, view);
  BuildNameField(card, view);
  return view;
}
