#include "scenes/GameSceneBuilder.h"

#include <memory>
#include <string>

#include "core/LocalizeUI.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/PhysicsMaterial2D.h"
#include "engine/PhysicsWorld.h"
#include "engine/PolygonCollider2D.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/TweenAnimation.h"
#include "engine/VectorArt.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SceneFader.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiStyle.h"
#include "play/AnimalGenerator.h"
#include "play/AnimalTemplates.h"
#include "play/CameraController.h"
#include "play/DesktopControls.h"
#include "play/GameDirector.h"

using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::UiFactory;
using engine::UiStyle;
using engine::Vec2;
using engine::Vec3;
using L = GameSceneBuilder;

namespace {

constexpr Vec2 kTopCentre{0.5f, 1.0f};
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kBottomLeft{0.0f, 0.0f};
constexpr Vec2 kBottomRight{1.0f, 0.0f};
constexpr Color kClear{1, 1, 1, 0};
constexpr Color kScoreColour{1, 1, 1, 1};

// A text in two forms: the Japanese one in the scene, swapped by LocalizeUI at start.
void Localize(engine::Text* label, const std::string& japanese, const std::string& english) {
  label->text = japanese;
  auto* localize = label->gameObject().AddComponent<LocalizeUI>();
  localize->uiType = LocalizeUI::UiType::Text;
  localize->strJp = japanese;
  localize->strEng = english;
}

engine::Text* OutlinedLabel(GameObject* parent, const std::string& name, const std::string& text,
                            Vec2 anchor, Vec2 position, Vec2 size, float fontSize) {
  engine::Text* label = UiFactory::CreateText(parent, name, text, {anchor, position, size}, fontSize);
  label->color = kScoreColour;
  label->outlineColor = UiStyle::kTextOutline;
  label->outlineWidth = 4;
  label->bold = true;
  return label;
}

// A full-width band that catches pointer hits, keeping the finger off the play field there.
GameObject* TouchBlocker(GameObject* canvas, const std::string& name, bool top, float height) {
  engine::Image* band = UiFactory::CreateImage(canvas, name, {}, kClear);
  auto* rt = band->gameObject().GetComponent<engine::RectTransform>();
  rt->anchorMin = {0, top ? 1.0f : 0.0f};
  rt->anchorMax = {1, top ? 1.0f : 0.0f};
  rt->pivot = {0.5f, top ? 1.0f : 0.0f};
  rt->sizeDelta = {0, height};
  rt->SetAnchoredPosition({0, 0});
  return &band->gameObject();
}

engine::Button* ControlButton(GameObject* canvas, const std::string& name, Vec2 anchor, Vec2 pos) {
  engine::Button* button =
      UiFactory::CreateButton(canvas, name, "", {anchor, pos, L::kControlButtonSize}, Color::White());
  engine::Image* face = button->image();
  face->borderColor = UiStyle::kSecondary;
  face->borderWidth = UiStyle::kBorderWidth * 2;
  return button;
}

engine::Text* CaptionOf(engine::Button* button) {
  GameObject* caption = button->gameObject().FindChild("Text");
  return caption ? caption->GetComponent<engine::Text>() : nullptr;
}

// Captions of the white control buttons take the button's border colour.
engine::Text* ControlCaptionOf(engine::Button* button) {
  engine::Text* text = CaptionOf(button);
  text->color = UiStyle::kSecondary;
  text->fontSize = L::kRotateCaptionSize;
  return text;
}

engine::Text* Notice(GameObject* canvas, const std::string& name, const std::string& japanese,
                     const std::string& english, Color fill) {
  engine::Image* panel = UiFactory::CreateImage(canvas, name, {kCentre, L::kNoticePos, L::kNoticeSize},
                                                fill, UiStyle::kPanelRadius);
  panel->raycastTarget = false;
  panel->shadowColor = UiStyle::kPanelShadow;
  auto* caption = UiFactory::CreateStretched(&panel->gameObject(), "Text")->gameObject().AddComponent<engine::Text>();
  caption->fontSize = L::kNoticeFontSize;
  caption->bold = true;
  caption->color = UiStyle::kTextOnButton;
  Localize(caption, japanese, english);
  return caption;
}

GameObject* BuildPlatform(Scene& scene, const std::string& name, const std::string& sprite,
                          const std::shared_ptr<engine::PhysicsMaterial2D>& material) {
  const engine::VectorArt art = engine::VectorArt::Load(std::string(CRITTER_ASSET_DIR) + "/" + sprite);
  GameObject* platform = scene.CreateGameObject(name);
  platform->layer = AnimalTemplates::AnimalLayer();
  platform->transform().localPosition = L::kPlatformPosition;
  auto* renderer = platform->AddComponent<engine::SpriteRenderer>();
  renderer->sprite = sprite;
  renderer->size = {art.Width(), art.Height()};
  auto* collider = platform->AddComponent<engine::PolygonCollider2D>();
  collider->SetParts({art.ColliderParts().begin(), art.ColliderParts().end()});
  collider->SetSharedMaterial(material);
  return platform;
}

void BuildCloud(Scene& scene) {
  GameObject* cloud = scene.CreateGameObject("cloudparticle");
  auto* particles = cloud->AddComponent<engine::ParticleSystem>();
  particles->burstCount = 14;
  particles->duration = 0.1f;
  particles->startLifetimeMin = 0.45f;
  particles->startLifetimeMax = 0.8f;
  particles->startSpeedMin = 0.8f;
  particles->startSpeedMax = 1.8f;
  particles->startSizeMin = 0.35f;
  particles->startSizeMax = 0.65f;
  particles->rotationSpeedMin = -90;
  particles->rotationSpeedMax = 90;
  particles->shapeRadius = 0.3f;
  particles->drag = 2.5f;
  particles->endSizeScale = 1.7f;
  particles->colors = {Color::White(), {0.93f, 0.96f, 1.0f, 1}};
  auto* renderer = cloud->AddComponent<engine::ParticleSystemRenderer>();
  renderer->sprite = "effects/cloud_puff.svg";
  renderer->sortingLayerName = "Particle";
  cloud->AddComponent<engine::AudioSource>()->clip = "cloud.ogg";
}

}  // namespace

void GameSceneBuilder::Build(Scene& scene) {
  AnimalTemplates::RegisterAll();

  engine::PhysicsSettings physics = scene.physics().settings();
  physics.gravity = {0, kGravity};
  physics.velocityIterations = kVelocityIterations;
  physics.positionIterations = kPositionIterations;
  scene.physics().SetSettings(physics);

  auto animalMaterial = std::make_shared<engine::PhysicsMaterial2D>();
  animalMaterial->name = "AnimalMaterial";
  animalMaterial->friction = kAnimalFriction;
  animalMaterial->bounciness = kBounciness;
  auto groundMaterial = std::make_shared<engine::PhysicsMaterial2D>();
  groundMaterial->name = "GroundMaterial";
  groundMaterial->friction = kPlatformFriction;
  groundMaterial->bounciness = kBounciness;

  GameObject* cameraObject = scene.CreateGameObject("Main Camera");
  cameraObject->tag = "MainCamera";
  cameraObject->transform().localPosition = {0, 0, kCameraZ};
  cameraObject->AddComponent<engine::Camera>()->orthographicSize = kCameraSize;
  cameraObject->AddComponent<CameraController>();

  GameObject* daiNormal = BuildPlatform(scene, "daiNormal", "platforms/ground_normal.svg", groundMaterial);
  GameObject* daiSmall = BuildPlatform(scene, "daiSmall", "platforms/ground_small.svg", groundMaterial);
  BuildCloud(scene);

  GameObject* generatorObject = scene.CreateGameObject("AnimalGenerator");
  auto* generator = generatorObject->AddComponent<AnimalGenerator>();
  generatorObject->AddComponent<engine::AudioSource>()->clip = "drop.ogg";
  generatorObject->AddComponent<DesktopControls>();
  GameObject* directorObject = scene.CreateGameObject("GameDirector");
  auto* director = directorObject->AddComponent<GameDirector>();
  scene.CreateGameObject("ButtonSound")->AddComponent<engine::AudioSource>()->clip = "button.ogg";

  generator->daiNormal = daiNormal;
  generator->daiSmall = daiSmall;
  generator->animalMaterial = animalMaterial;

  // The play UI. Panels first, so that they lie under the labels and buttons.
  GameObject* canvas = UiFactory::CreateCanvas(scene, "Canvas");
  director->NotTouchPanel = TouchBlocker(canvas, "NotTouchPanel", false, kBottomBandHeight);
  director->NotTouchPanel2 = TouchBlocker(canvas, "NotTouchPanel2", true, kTopBandHeight);

  engine::Text* count = OutlinedLabel(canvas, "CountScoreText", "0匹", kTopCentre, kCountLabelPos,
                                      kScoreLabelSize, kScoreFontSize);
  engine::Text* height = OutlinedLabel(canvas, "HeightLabel", "0m", kTopCentre, kHeightLabelPos,
                                       kScoreLabelSize, kScoreFontSize);
  generator->CountScoreText = &count->gameObject();
  generator->HeightLabel = &height->gameObject();

  auto rankLabel = [&](const std::string& name, Vec2 column, Vec2 offset) {
    engine::Text* label = OutlinedLabel(canvas, name, "", kTopCentre, column + offset, kRankLabelSize,
                                        kRankFontSize);
    label->outlineWidth = 2;
    return label;
  };
  engine::Text* countRankTitle = rankLabel("dailyCountRankTitleText", kCountLabelPos, kRankTitleOffset);
  engine::Text* countRank = rankLabel("dailyCountRankText", kCountLabelPos, kRankValueOffset);
  engine::Text* heightRankTitle = rankLabel("dailyRankTitleText", kHeightLabelPos, kRankTitleOffset);
  engine::Text* heightRank = rankLabel("dailyRankText", kHeightLabelPos, kRankValueOffset);
  Localize(countRankTitle, "今日の順位", "Today");
  Localize(heightRankTitle, "今日の順位", "Today");
  countRank->text = "-";
  heightRank->text = "-";
  generator->dailyCountRankTitleText = countRankTitle;
  generator->dailyCountRankText = countRank;
  generator->dailyRankTitleText = heightRankTitle;
  generator->dailyRankText = heightRank;

  engine::Text* name = OutlinedLabel(canvas, "AnimalNameText", "", kTopCentre, kNameLabelPos,
                                     kNameLabelSize, kNameFontSize);
  name->outlineWidth = 3;
  director->animalNameText = name;

  engine::Button* rotateTap = ControlButton(canvas, "RotateButton2", kBottomLeft, kRotateButtonPos);
  engine::Text* rotateTapCaption = ControlCaptionOf(rotateTap);
  Localize(rotateTapCaption, "回転", "Rotate");
  rotateTap->onClick.AddListener([generator] { generator->RotateTopAnimal(); });

  engine::Button* rotateHold = ControlButton(canvas, "RotateButtonLongTap", kBottomLeft, kRotateButtonPos);
  engine::Text* rotateHoldCaption = ControlCaptionOf(rotateHold);
  Localize(rotateHoldCaption, "長押し\n回転", "Hold to\nrotate");
  rotateHold->onPointerDown.AddListener([generator] { generator->RotateButtonLongTapped(); });
  rotateHold->onPointerUp.AddListener([generator] { generator->RotateButtonLongTappedEnd(); });

  engine::Button* change = ControlButton(canvas, "ChangeAnimalButton", kBottomRight, kChangeButtonPos);
  change->onClick.AddListener([generator] { generator->ChangeButtonPressed(); });
  GameObject& changeObject = change->gameObject();
  // The caption is the button's picture; it sits above the remaining count when one is shown.
  engine::Text* picture = ControlCaptionOf(change);
  auto* pictureRect = picture->gameObject().GetComponent<engine::RectTransform>();
  pictureRect->SetAnchor(kCentre);
  pictureRect->sizeDelta = kChangePictureSize;
  pictureRect->SetAnchoredPosition(kChangePicturePos);
  Localize(picture, "チェンジ", "Change");
  auto* remain = UiFactory::CreateText(&changeObject, "RemainChangeCountText", "5",
                                       {kCentre, kChangeCountPos, kChangeCountSize}, kChangeCountFontSize);
  remain->color = UiStyle::kPrimary;
  remain->bold = true;
  auto* intro = changeObject.AddComponent<engine::TweenAnimation>();
  intro->kind = engine::TweenAnimation::Kind::LocalMove;
  intro->from = Vec3{kChangeButtonPos.x, kChangeButtonPos.y - kBottomBandHeight, 0};
  intro->to = Vec3{kChangeButtonPos.x, kChangeButtonPos.y, 0};
  intro->duration = kButtonIntroSeconds;
  intro->ease = engine::Ease::OutBack;
  generator->ChangeAnimalButton = &changeObject;
  generator->changeAnimalButtonImage = &picture->gameObject();
  generator->remainChangeCountText = remain;

  director->RotateButton2 = &rotateTap->gameObject();
  director->RotateButtonLongTap = &rotateHold->gameObject();
  director->rotateButtonText2 = rotateTapCaption;
  director->rotateButtonTextLongTap = rotateHoldCaption;
  director->ChangeAnimalButton = &changeObject;

  engine::Text* changeNotice = Notice(canvas, "ChangeNotice", "チェンジ！", "Changed!", UiStyle::kSecondary);
  GameObject* changeNoticeObject = &changeNotice->gameObject().transform().parent()->gameObject();
  changeNoticeObject->transform().localScale = {0, 0, 1};
  auto* pop = changeNoticeObject->AddComponent<engine::TweenAnimation>();
  pop->kind = engine::TweenAnimation::Kind::Scale;
  pop->from = Vec3{0, 0, 1};
  pop->to = Vec3{1, 1, 1};
  pop->duration = kNoticeSeconds;
  pop->ease = engine::Ease::OutBack;
  generator->changeNoticeObject = changeNoticeObject;

  engine::Text* recordNotice = Notice(canvas, "NewRecordNotice", "新記録！", "New record!", UiStyle::kPrimary);
  GameObject* recordNoticeObject = &recordNotice->gameObject().transform().parent()->gameObject();
  const Vec3 shown{kNoticePos.x, kNoticePos.y + kNoticeSize.y * 1.2f, 0};
  const Vec3 hidden{shown.x, shown.y + kRecordNoticeDrop + 1000, 0};
  recordNoticeObject->transform().localPosition = hidden;
  auto* slide = recordNoticeObject->AddComponent<engine::TweenAnimation>();
  slide->kind = engine::TweenAnimation::Kind::LocalMove;
  slide->from = hidden;
  slide->to = shown;
  slide->duration = kNoticeSeconds;
  slide->ease = engine::Ease::OutBack;
  generator->newrecordNoticeObject = recordNoticeObject;

  // The end menu and the continue panel stay hidden during play.
  engine::Image* result = UiFactory::CreatePanel(canvas, "ResultObjects", {kCentre, {0, 60}, kResultPanelSize});
  result->gameObject().SetActive(false);
  director->ResultObjects = &result->gameObject();
  engine::Button* retry = UiFactory::CreateButton(canvas, "RetryButton", "", {kCentre, kRetryButtonPos, kEndButtonSize});
  Localize(CaptionOf(retry), "もう一度", "Retry");
  engine::Button* back = UiFactory::CreateButton(canvas, "BackButton", "", {kCentre, kBackButtonPos, kEndButtonSize},
                                                 UiStyle::kSecondary);
  Localize(CaptionOf(back), "タイトルへ", "Title");
  back->onClick.AddListener([director] { director->BackTitle(); });
  engine::Button* back2 = UiFactory::CreateButton(canvas, "BackButton2", "", {kCentre, kBackButtonPos, kEndButtonSize},
                                                  UiStyle::kSecondary);
  Localize(CaptionOf(back2), "タイトルへ", "Title");
  back2->onClick.AddListener([director] { director->BackTitle(); });
  auto* fader = back2->gameObject().AddComponent<engine::SceneFader>();
  fader->sceneName = "TitleScene";
  fader->duration = kTitleFadeSeconds;
  engine::Button* reward = UiFactory::CreateButton(canvas, "ShowRewardMenuButton", "", {kCentre, kRewardButtonPos, kEndButtonSize},
                                                   UiStyle::kPositive);
  Localize(CaptionOf(reward), "チェンジ回数を増やす", "More changes");
  for (engine::Button* button : {retry, back, back2, reward}) button->gameObject().SetActive(false);
  director->endButtons = {&retry->gameObject(), &back->gameObject()};
  director->backButton = &back->gameObject();
  director->backButton2 = &back2->gameObject();
  director->showRewardMenuButton = &reward->gameObject();
  engine::Image* continuePanel = UiFactory::CreatePanel(canvas, "ContinuePanel", {kCentre, {0, 0}, kResultPanelSize});
  continuePanel->gameObject().SetActive(false);
  generator->tmpStopObject = &continuePanel->gameObject();
}
