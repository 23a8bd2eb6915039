/*
 * Assembles the zoom screen in one pass: first the world, then the director, then the canvas with
 * its title, hint and bottom card. The world half borrows the game scene's camera and platform
 * constants, so a change to those shows here too. The director is the meeting point of the
 * controls: it is handed the slider, and the slider and both buttons report back to it through
 * listeners. It therefore has to exist before the card is wired.
 */
#include "scenes/GroundSettingSceneBuilder.h"

#include <string>

#include "core/KbCommonAction.h"
#include "core/LocalizeUI.h"
#include "engine/draw/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/FontSizeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Slider.h"
#include "engine/ui/StyledText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiStyle.h"
#include "scenes/GameSceneBuilder.h"
#include "scenes/SampleTowerBuilder.h"
#include "scenes/SceneObjectNames.h"
#include "title/GroundSettingDirector.h"

using engine::Color;
using engine::GameObject;
using engine::UiFactory;
using engine::UiStyle;
using engine::Vec2;
using engine::Vec3;
using L = GroundSettingSceneBuilder;

namespace {

constexpr Vec2 kTop{0.5f, 1.0f};
constexpr Vec2 kBottom{0.5f, 0.0f};
constexpr Vec2 kCentre{0.5f, 0.5f};

// Makes a card button at an offset from the card's centre. The caption is created empty, and
// LocalizeUI is then given its Text with both languages. The look-up relies on the factory naming
// the caption child "Text".
engine::Button* Button(GameObject* parent, const std::string& name, const std::string& jp, const std::string& en,
                       Vec2 pos, Color fill) {
  engine::Button* button = UiFactory::CreateButton(parent, name, "", {kCentre, pos, L::kButtonSize}, fill);
  LocalizeUI::AttachText(button->gameObject().FindChild("Text")->GetComponent<engine::Text>(), jp, en);
  return button;
}

void BuildWorld(engine::Scene& scene) {
  const Vec3 platform = GameSceneBuilder::kPlatformPosition;
  GameObject* cameraObject = scene.CreateGameObject(SceneObjectNames::MainCamera);
  cameraObject->tag = "MainCamera";
  cameraObject->transform().localPosition = {0, 0, GameSceneBuilder::kCameraZ};
  cameraObject->AddComponent<engine::Camera>()->orthographicSize = GameSceneBuilder::kCameraSize;

  // The clouds drift in opposite directions at different heights and speeds: the first from x -2.5
  // to 2.8 in 21 seconds at y 5.4, the second from 3.0 to -2.4 in 26 seconds at y 5.4 - 3.2 = 2.2.
  SampleTowerBuilder::BuildCloud(scene, "Cloud1", {-2.5f, L::kCloudY, 0}, 2.2f, 2.8f, 21);
  SampleTowerBuilder::BuildCloud(scene, "Cloud2", {3.0f, L::kCloudY - 3.2f, 0}, 1.5f, -2.4f, 26);

  // The tower stands on the platform of the chosen ground mode, as the next game will.
  const auto platforms = SampleTowerBuilder::BuildPlatforms(scene, platform);
  const bool small = KbCommonAction::Instance()->groundMode == GroundMode::Small;
  // One flag drives both platforms, so exactly one is active; any mode other than Small shows the
  // normal one.
  platforms.normal->SetActive(!small);
  platforms.small->SetActive(small);
  // Offsets pair with the animals by index: 0 stands centred, 81 is shifted 0.05 to the right and
  // 82 0.05 to the left.
  SampleTowerBuilder::BuildTower(scene, platform, {0, 81, 82}, {0.0f, 0.05f, -0.05f});
  // A picture has no body, so it stays at its height while the tower below settles.
  SampleTowerBuilder::BuildPicture(scene, "WaitingAnimal", 27, {0, L::kWaitingY, 0});
}

}  // namespace

void GroundSettingSceneBuilder::Build(engine::Scene& scene) {
  BuildWorld(scene);
  auto* director = scene.CreateGameObject("GroundSettingDirector")->AddComponent<GroundSettingDirector>();

  GameObject* canvas = UiFactory::CreateCanvas(scene, "Canvas");
  GameObject* safe = &engine::SafeArea::CreateNode(canvas)->gameObject();
  engine::StyledText* title = UiFactory::CreateStyledText(safe, "TitleText", "", {kTop, kTitlePos, kTitleSize},
                                                          kTitleFontSize);
  title->color = Color::White();
  title->bold = true;
  title->outlineColor = UiStyle::kTextOutline;
  title->outlineWidth = 5;
  LocalizeUI::AttachText(title, "ズーム設定", "Zoom");
  engine::Text* hint = UiFactory::CreateText(safe, "HintText", "", {kTop, kHintPos, kHintSize}, UiStyle::kSmallSize);
  hint->color = Color::White();
  hint->outlineColor = UiStyle::kTextOutline;
  hint->outlineWidth = 1.5f;
  LocalizeUI::AttachText(hint, "スライダーでゲーム画面の広さを選べます", "Slide to choose how much of the tower you see");

  engine::Image* card = UiFactory::CreatePanel(safe, "ZoomCard", {kBottom, kCardPos, kCardSize});
  GameObject* cardObject = &card->gameObject();
  // The slider runs from the closest view (small size) to the widest one.
  engine::Slider* slider = UiFactory::CreateSlider(cardObject, "ZoomSlider", {kCentre, kSliderPos, kSliderSize},
                                                   GroundSettingDirector::kPlainSize - GroundSettingDirector::kRange,
                                                   GroundSettingDirector::kPlainSize + GroundSettingDirector::kRange);
  slider->fillColor = UiStyle::kPrimary;
  // The end labels sit just outside the slider: it reaches x 260 (half of 520), and a 60-wide
  // label centred on 300 starts at 270.
  for (const auto& [name, text, pos] : {std::tuple{"NearLabel", "−", kNearLabelPos}, std::tuple{"FarLabel", "+", kFarLabelPos}}) {
    engine::Text* end = UiFactory::CreateText(cardObject, name, text, {kCentre, pos, kEndLabelSize}, UiStyle::kTitleSize);
    end->color = UiStyle::kTextMuted;
    end->bold = true;
  }
  director->slider = slider;
  // The listeners share this reference and test it before calling, so an empty one turns the event
  // into a no-op.
  const engine::Ref<GroundSettingDirector> ref(director);
  // The new value is ignored here, since the director already holds the slider itself.
  slider->onValueChanged.AddListener([ref](float) {
    if (ref) ref->SliderValueChanged();
  });
  engine::Button* reset = Button(cardObject, "DefaultButton", "デフォルト", "Default", kDefaultPos, UiStyle::kSecondary);
  reset->onClick.AddListener([ref] {
    if (ref) ref->DefaultButtonPressed();
  });
  engine::Button* decide = Button(cardObject, "DecideButton", "決定", "Done", kDecidePos, UiStyle::kPrimary);
  decide->onClick.AddListener([ref] {
    if (ref) ref->DecideButtonPressed();
  });
  // Both captions must exist before they can be grouped, so this follows the creation of the two
  // buttons.
  engine::FontSizeGroup::Of({reset->gameObject().FindChild("Text")->GetComponent<engine::Text>(),
                             decide->gameObject().FindChild("Text")->GetComponent<engine::Text>()});
}
