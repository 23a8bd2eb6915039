/*
 * Builds the reward menu in two forms through one shared routine. BuildOverlay and BuildAutomatic
 * differ in the root they create, and Build then adds the ChangeCountRewardMenu component and the
 * common parts, choosing positions and colours by the overlay flag. The component comes first
 * because its default positions are read as layout input. Finished parts are stored in its fields,
 * and clicks come back to it through listeners holding an engine::Ref. The contents are left
 * inactive, so a new menu shows nothing until they are activated.
 */
#include "scenes/RewardMenuBuilder.h"

#include "ads/ChangeCountRewardMenu.h"
#include "core/LocalizeUI.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/StyledText.h"
#include "engine/ui/Text.h"
#include "engine/ui/TypewriterText.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiStyle.h"
#include "scenes/SceneObjectNames.h"

using engine::Color;
using engine::GameObject;
using engine::UiFactory;
using engine::UiStyle;
using engine::Vec2;
using engine::Vec3;
using L = RewardMenuBuilder;

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Color kBalloonBorder{0.36f, 0.72f, 0.90f, 1};
constexpr Color kEmoteColour{1.0f, 0.55f, 0.65f, 1};

// Overrides the position given at creation; used for parts whose start position belongs to the
// menu component.
void At(GameObject* object, Vec3 position) { object->transform().localPosition = position; }

// Makes an empty, wrapping text centred in the balloon, with a TypewriterText on the same object.
// The 500 by 200 text box leaves margins of 30 and 25 inside the 560 by 250 balloon.
engine::StyledText* BalloonText(GameObject* balloon, const char* name) {
  engine::StyledText* text = UiFactory::CreateStyledText(balloon, name, "", {kCentre, {0, 0}, L::kBalloonTextSize},
                                                         ChangeCountRewardMenu::kOtherFontSize);
  text->color = UiStyle::kText;
  text->outlineWidth = 0;
  text->shadowColor = Color::Clear();
  text->bold = true;
  text->wordWrap = true;
  text->raycastTarget = false;
  text->gameObject().AddComponent<engine::TypewriterText>();
  return text;
}

// Null when there is no child named "Text" or it has no Text component.
engine::Text* CaptionOf(engine::Button* button) {
  engine::Transform* caption = button->transform().Find("Text");
  return caption ? caption->gameObject().GetComponent<engine::Text>() : nullptr;
}

}  // namespace

// Grows by 8% in 0.6 seconds and returns in another 0.6, so a full pulse takes 1.2 seconds. The
// loop count of -1 repeats it without end.
void RewardMenuBuilder::AddAttentionPulse(GameObject* button) {
  auto* pulse = button->AddComponent<engine::TweenAnimation>();
  pulse->kind = engine::TweenAnimation::Kind::Scale;
  pulse->from = Vec3{1, 1, 1};
  pulse->to = Vec3{1.08f, 1.08f, 1};
  pulse->duration = 0.6f;
  pulse->ease = engine::Ease::InOutSine;
  pulse->loops = -1;
  pulse->loopType = engine::LoopType::Yoyo;
}

ChangeCountRewardMenu* RewardMenuBuilder::BuildOverlay(GameObject* canvas) {
  engine::RectTransform* root = UiFactory::CreateStretched(canvas, SceneObjectNames::RewardMenuObject);
  return Build(&root->gameObject(), true);
}

// The scale applies to all children: 750 by 480 at 0.8 covers 600 by 384 canvas units. With its
// centre 240 below the top edge, the menu spans 48 to 432 below it.
ChangeCountRewardMenu* RewardMenuBuilder::BuildAutomatic(GameObject* canvas) {
  engine::RectTransform* root =
      UiFactory::CreateElement(canvas, SceneObjectNames::RewardMenuObject2, {{0.5f, 1}, kAutoMenuPosition, kAutoMenuSize});
  root->transform().localScale = {kAutoMenuScale, kAutoMenuScale, 1};
  return Build(&root->gameObject(), false);
}

ChangeCountRewardMenu* RewardMenuBuilder::Build(GameObject* root, bool overlay) {
  auto* menu = root->AddComponent<ChangeCountRewardMenu>();
  menu->isOverlayViewMode = overlay;

  // Only the overlay has a back panel; the automatic menu leaves the field untouched. It is made
  // before the contents so that it lies behind them, and starts transparent and inactive.
  if (overlay) {
    engine::RectTransform* back = UiFactory::CreateStretched(root, "RewardBackPanel");
    back->gameObject().AddComponent<engine::Image>()->color = Color{1, 1, 1, 0};
    back->gameObject().SetActive(false);
    menu->backPanel = &back->gameObject();
  }
  // Parent of everything except the back panel, so one SetActive call shows or hides the menu's
  // parts together.
  GameObject* contents = &UiFactory::CreateStretched(root, "RewardMainContents")->gameObject();
  menu->mainContents = contents;

  engine::Button* animal = UiFactory::CreateButton(contents, "RewardAnimal", "", {kCentre, {}, kAnimalSize}, Color::White());
  animal->image()->sprite = "animals/animal3.svg";
  // The same start position goes into the tween's `from`, so the animal does not jump when the
  // entrance begins.
  At(&animal->gameObject(), menu->animalStartPosition);
  animal->onClick.AddListener([ref = engine::Ref<ChangeCountRewardMenu>(menu)] {
    if (ref) ref->PressedAnimal();
  });
  auto* entrance = animal->gameObject().AddComponent<engine::TweenAnimation>();
  entrance->kind = engine::TweenAnimation::Kind::LocalMove;
  entrance->from = menu->animalStartPosition;
  entrance->to = kAnimalRestPosition;
  entrance->duration = kAnimalEntranceSeconds;
  // OutBack runs slightly past the rest position before settling on it.
  entrance->ease = engine::Ease::OutBack;
  menu->animal = &animal->gameObject();

  engine::Image* balloon = UiFactory::CreatePanel(contents, "RewardHukidashi", {kCentre, {}, kBalloonSize});
  balloon->borderColor = kBalloonBorder;
  balloon->borderWidth = UiStyle::kBorderWidth;
  balloon->raycastTarget = false;
  menu->hukidashi = &balloon->gameObject();
  // Both texts fill the same box in the balloon, so showing them together would overprint them.
  menu->hukidashiText = BalloonText(&balloon->gameObject(), "RewardHukidashiText");
  menu->completeText = BalloonText(&balloon->gameObject(), "RewardCompleteText");

  engine::Image* emote = UiFactory::CreatePanel(contents, "RewardEmoteHukidashi", {kCentre, {}, kEmoteSize});
  emote->raycastTarget = false;
  engine::Text* heart = UiFactory::CreateText(&emote->gameObject(), "Text", "♥", {kCentre, {0, 0}, kEmoteSize}, 56);
  heart->color = kEmoteColour;
  heart->raycastTarget = false;
  menu->animalEmoteHukidashi = &emote->gameObject();

  const Vec2 closeAt = overlay ? kClosePosition : kClosePosition2;
  engine::Button* close = UiFactory::CreateButton(contents, "RewardCloseButton", "×", {kCentre, closeAt, kCloseSize}, UiStyle::kText);
  close->image()->cornerRadius = kCloseSize.x / 2;
  close->onClick.AddListener([ref = engine::Ref<ChangeCountRewardMenu>(menu)] {
    if (ref) ref->CloseButtonPressed();
  });
  menu->closeButton = &close->gameObject();

  // Where the watch button ends up, not where it starts. The OK button and the status text are
  // placed from it, while the watch button itself begins at the start position set below.
  const Vec3 watchAt = overlay ? menu->watchButtonDestinationPosition : menu->watchButtonDestinationPosition2;
  engine::Button* watch = UiFactory::CreateButton(contents, "RewardWatchButton", "", {kCentre, {}, kWatchSize}, UiStyle::kPositive);
  LocalizeUI::AttachText(CaptionOf(watch), "▶ 動画を見る", "▶ Watch video");
  At(&watch->gameObject(), overlay ? menu->watchButtonStartPosition : menu->watchButtonStartPosition2);
  watch->onClick.AddListener([ref = engine::Ref<ChangeCountRewardMenu>(menu)] {
    if (ref) ref->WachButtonPressed();
  });
  menu->watchButton = &watch->gameObject();

  // Has the size and final place of the watch button, so it can stand in for it. It starts hidden
  // and closes the menu through the same handler as the × button.
  engine::Button* ok = UiFactory::CreateButton(contents, "RewardOkButton", "OK",
                                               {kCentre, {watchAt.x, watchAt.y}, kWatchSize}, UiStyle::kPrimary);
  ok->onClick.AddListener([ref = engine::Ref<ChangeCountRewardMenu>(menu)] {
    if (ref) ref->CloseButtonPressed();
  });
  ok->gameObject().SetActive(false);
  menu->okButton = &ok->gameObject();

  // The button reaches 54 below its centre and the 44 high text is centred 86 below, so 10 units
  // stay free between them.
  engine::Text* status = UiFactory::CreateText(contents, "RewardAdStatusText", "",
                                               {kCentre, {watchAt.x + kStatusOffset.x, watchAt.y + kStatusOffset.y}, kStatusSize},
                                               kStatusFontSize);
  // Without a back panel behind it, the automatic menu's text gets the button text colour and an
  // outline of 2.
  status->color = overlay ? UiStyle::kTextMuted : UiStyle::kTextOnButton;
  status->outlineColor = overlay ? Color::Clear() : UiStyle::kTextOutline;
  status->outlineWidth = overlay ? 0 : 2;
  status->raycastTarget = false;
  status->gameObject().SetActive(false);
  menu->adStatusText = status;

  // Only the contents are switched off; the root that carries the component stays active.
  contents->SetActive(false);
  return menu;
}
