/*
 * Builds the title screen in one pass: sounds, canvas, world, title lines, buttons, popups and the
 * reward menu. TitleSceneBuilder::Build runs the helpers below, and most of them return a pointer
 * that it stores in the TitleManager or gives to a later step. The order matters: the ground
 * selector comes before the world, which writes the platforms into it, and the reward button comes
 * before the last lines, which tell the swaying animal what to avoid. Edge-hugging controls are
 * parented to the safe area node and popups to the canvas itself. Button listeners hold an
 * engine::Ref to their target and test it before calling.
 */
#include "scenes/TitleSceneBuilder.h"

#include <algorithm>
#include <string>

#include "ads/ChangeCountRewardMenu.h"
#include "core/KbCommonAction.h"
#include "core/KbPanelFactory.h"
#include "core/KbPopUp.h"
#include "core/KbSimpleAlert.h"
#include "core/LocalizeUI.h"
#include "core/MainSoundScript.h"
#include "core/SoundVolumeAdjuster.h"
#include "engine/services/AudioSource.h"
#include "engine/draw/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/FontSizeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/SceneFader.h"
#include "engine/ui/Slider.h"
#include "engine/ui/StyledText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiStyle.h"
#include "ranking/PlayfabLeaderboardManager.h"
#include "scenes/LeaderboardPanelBuilder.h"
#include "scenes/SampleTowerBuilder.h"
#include "scenes/RewardMenuBuilder.h"
#include "scenes/TitleServicePanelsBuilder.h"
#include "scenes/SceneObjectNames.h"
#include "title/GroundModeScript.h"
#include "title/SettingViewDirector.h"
#include "title/TitleCameraFit.h"
#include "title/TitleManager.h"
#include "title/TitleSway.h"

using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::UiFactory;
using engine::UiStyle;
using engine::Vec2;
using engine::Vec3;
using L = TitleSceneBuilder;

namespace {

// Anchors are fractions of the parent, with y growing upwards. Offsets from a top anchor are
// therefore negative to go down: the settings header at -75 sits 75 units below the card's top
// edge.
constexpr Vec2 kTop{0.5f, 1.0f};
constexpr Vec2 kBottom{0.5f, 0.0f};
constexpr Vec2 kTopRight{1.0f, 1.0f};
constexpr Color kTitleFill{1, 1, 1, 1};
constexpr Color kTitleShadowColour{0.16f, 0.22f, 0.32f, 0.35f};
constexpr Color kSegmentBack{1, 1, 1, 0.55f};

// Finds the caption by the child name "Text" and gives null if the child or its Text component is
// absent. Callers below that set fontSize directly rely on the factory having made that child.
engine::Text* CaptionOf(engine::Button* button) {
  GameObject* caption = button->gameObject().FindChild("Text");
  return caption ? caption->GetComponent<engine::Text>() : nullptr;
}

// The button is created with an empty caption, and both languages go to LocalizeUI, so a wording
// change belongs in the call and not in the factory's text argument.
engine::Button* Button(GameObject* parent, const std::string& name, const std::string& japanese,
                       const std::string& english, const UiFactory::Layout& layout, Color fill) {
  engine::Button* button = UiFactory::CreateButton(parent, name, "", layout, fill);
  LocalizeUI::AttachText(CaptionOf(button), japanese, english);
  return button;
}

// Places the text from its parent's top centre and leaves it empty. The caller either attaches
// both languages or hands the pointer to a script.
engine::Text* Label(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, float fontSize,
                    Color colour = UiStyle::kText) {
  engine::Text* label = UiFactory::CreateText(parent, name, "", {kTop, pos, size}, fontSize);
  label->color = colour;
  return label;
}

// Both title lines go through here so that their fill, outline and shadow stay alike. It returns
// the object, not the text, because that is what the manager's fields take.
GameObject* TitleLine(GameObject* canvas, const std::string& name, const std::string& japanese,
                      const std::string& english, Vec2 pos) {
  engine::StyledText* title = UiFactory::CreateStyledText(canvas, name, "", {kTop, pos, L::kTitleSize},
                                                          L::kTitleFontSize);
  title->color = kTitleFill;
  title->bold = true;
  title->outlineColor = UiStyle::kTextOutline;
  title->outlineWidth = L::kTitleOutline;
  title->shadowColor = kTitleShadowColour;
  title->shadowOffset = L::kTitleShadow;
  LocalizeUI::AttachText(title, japanese, english);
  return &title->gameObject();
}

// Needs a selector that already exists, since both platforms are written into it. The returned
// sway is not complete yet: Build adds the object to keep clear of once the reward button has been
// made.
TitleSway* BuildWorld(Scene& scene, GroundModeScript* selector) {
  GameObject* cameraObject = scene.CreateGameObject(SceneObjectNames::MainCamera);
  cameraObject->tag = "MainCamera";
  cameraObject->transform().localPosition = {0, 0, L::kCameraZ};
  cameraObject->AddComponent<engine::Camera>()->backgroundColor = UiStyle::kSkyTop;
  auto* fit = cameraObject->AddComponent<TitleCameraFit>();
  // Both world limits are offsets from the platform's height, so moving the platform moves the
  // camera band with it. worldTop is a minimum here and may be raised below, once the tower has
  // been measured.
  fit->worldBottom = L::kPlatformPosition.y + L::kWorldBottom;
  fit->worldTop = L::kPlatformPosition.y + L::kWorldTop;
  fit->canvasBottom = L::kBandBottom;
  fit->canvasTopInset = L::kBandTopInset;
  fit->maxUnitsPerWorldUnit = L::kMaxUnitsPerWorldUnit;

  SampleTowerBuilder::BuildCloud(scene, "Cloud1", {-3.2f, 6.0f, 0}, 2.6f, 3.4f, 23);
  SampleTowerBuilder::BuildCloud(scene, "Cloud2", {2.8f, 7.6f, 0}, 1.8f, -3.0f, 29);
  SampleTowerBuilder::BuildCloud(scene, "Cloud3", {-1.0f, 2.6f, 0}, 1.4f, -3.6f, 19);

  // Both platforms are built whichever one is in use, and the selector receives the pair.
  const auto platforms = SampleTowerBuilder::BuildPlatforms(scene, L::kPlatformPosition);
  selector->daiNormal = platforms.normal;
  selector->daiSmall = platforms.small;
  // Wide flat animals at the bottom, so the tower also stands on the small platform.
  const auto tower = SampleTowerBuilder::BuildTower(scene, L::kPlatformPosition, {48, 81, 82}, {0.0f, 0.1f, -0.1f});

  // Hung from the tower's top as built (it only settles lower), so the swaying animal passes
  // over the tower whatever its animals' sizes, and the camera's band reaches above it.
  GameObject* hanging = SampleTowerBuilder::BuildPicture(scene, "NextAnimal", 14, {-L::kSwayX, 0, 0});
  // Starting at the platform's height gives a usable top even if the tower list were empty. The
  // loop then raises it to the highest outline edge, where y is the bottom of a rectangle and y +
  // height its top.
  float towerTop = L::kPlatformPosition.y;
  for (const GameObject* animal : tower) {
    const engine::Rect r = SampleTowerBuilder::ShapeBounds(*animal);
    towerTop = std::max(towerTop, r.y + r.height);
  }
  // Measured while the animal still stands at height 0, so y here is how far its outline reaches
  // below or above its own origin. Measuring after the move would spoil the next line.
  const engine::Rect hangingShape = SampleTowerBuilder::ShapeBounds(*hanging);
  // Puts the bottom of the outline, not the origin, at the clearance above the tower. With a tower
  // top of 4.0 and an outline bottom of -0.5, the origin goes to 4.0 + 0.1 + 0.5 = 4.6 and the
  // outline starts at 4.1.
  hanging->transform().localPosition.y = towerTop + L::kHangingClearance - hangingShape.y;
  // The band can grow but not shrink. With a tower top of 4.0, an animal 1.0 high needs 5.25 and
  // the default 5.4 stays; one 1.5 high needs 5.75 and raises it.
  fit->worldTop = std::max(fit->worldTop, towerTop + L::kHangingClearance + hangingShape.height + L::kSkyAboveHanging);
  auto* sway = hanging->AddComponent<TitleSway>();
  sway->halfWidth = L::kSwayX;
  sway->legSeconds = L::kSwaySeconds;
  const Vec3 at = hanging->transform().position();
  const engine::Rect outline = SampleTowerBuilder::ShapeBounds(*hanging);
  // Stored relative to the object's position, so the rectangle stays valid while the animal moves.
  // An outline starting at x = -1.8 on an object at -1.3 is kept as -0.5.
  sway->shape = {outline.x - at.x, outline.y - at.y, outline.width, outline.height};
  return sway;
}

// Makes the bar with its two halves and puts the script on the bar itself, so the object Build
// stores as groundModeSegment carries the selector too.
GroundModeScript* BuildSelector(GameObject* canvas) {
  // A corner radius of half the height, 104 / 2 = 52, turns the ends into half circles. The
  // buttons inside do the same with 84 / 2 = 42.
  engine::Image* segment = UiFactory::CreateImage(canvas, "GroundModeSegment",
                                                  {kBottom, L::kSegmentPos, L::kSegmentSize}, kSegmentBack,
                                                  L::kSegmentSize.y / 2);
  segment->shadowColor = UiStyle::kPanelShadow;
  segment->shadowOffset = {0, -4};
  GameObject* root = &segment->gameObject();
  auto* selector = root->AddComponent<GroundModeScript>();
  const engine::Ref<GroundModeScript> ref(selector);
  const float radius = L::kSegmentButtonSize.y / 2;
  // Builds one half, centred at x within the bar. At -135 and 135 with a width of 266 the halves
  // cover -268 to -2 and 2 to 268, which leaves a gap of 4 between them and 12 at either end of
  // the 560 wide bar.
  auto half = [&](const std::string& name, float x, const std::string& jp, const std::string& en) {
    engine::Button* button = Button(root, name, jp, en, {{0.5f, 0.5f}, {x, 0}, L::kSegmentButtonSize},
                                    Color::White());
    button->image()->cornerRadius = radius;
    CaptionOf(button)->fontSize = L::kSegmentFontSize;
    return button;
  };
  engine::Button* normal = half("SelectButton1", -L::kSegmentButtonX, "ふつう", "Normal");
  engine::Button* small = half("SelectButton2", L::kSegmentButtonX, "ちいさい", "Small");
  // The handler names speak of rotation, but on GroundModeScript they belong to the platform
  // choice. SettingViewDirector has handlers of the same names for the rotate button setting, so
  // check the class before changing either.
  normal->onClick.AddListener([ref] {
    if (ref) ref->RotateSelectButton1Pressed();
  });
  small->onClick.AddListener([ref] {
    if (ref) ref->RotateSelectButton2Pressed();
  });
  selector->SelectButton1 = &normal->gameObject();
  selector->SelectButton2 = &small->gameObject();
  selector->buttonText1 = CaptionOf(normal);
  selector->buttonText2 = CaptionOf(small);
  engine::FontSizeGroup::Of({CaptionOf(normal), CaptionOf(small)});
  return selector;
}

// One of two buttons side by side on the rotate row. Widths of 250 at -140 and 140 cover -265 to
// -15 and 15 to 265, so the gap is 30.
engine::Button* PairButton(GameObject* card, const std::string& name, float x, const std::string& jp,
                           const std::string& en) {
  engine::Button* button = Button(card, name, jp, en, {kTop, {x, L::kRotateButtonsY}, L::kPairSize}, Color::White());
  return button;
}

// The director sits on the popup's root while the controls go on its contents card. The view keeps
// pointers to the controls it has to update; Build connects the button that opens it.
SettingViewDirector* BuildSettingView(GameObject* canvas) {
  KbPopUp* popUp = KbPanelFactory::CreatePopUp(canvas, "SettingView", L::kCardSize);
  GameObject* card = popUp->contents.get();
  auto* view = popUp->gameObject().AddComponent<SettingViewDirector>();
  const engine::Ref<SettingViewDirector> ref(view);
  // The listener copies the ref and the member pointer, because this function's locals are gone by
  // the time a button is pressed. Handlers must take no arguments and return nothing.
  auto bind = [ref](engine::Button* button, void (SettingViewDirector::*handler)()) {
    button->onClick.AddListener([ref, handler] {
      if (ref) (ref.get()->*handler)();
    });
  };

  engine::Text* header = Label(card, "Header", L::kHeaderPos, {500, 80}, L::kHeaderFontSize);
  header->bold = true;
  LocalizeUI::AttachText(header, "設定", "Settings");
  engine::Button* close = UiFactory::CreateButton(card, "CloseButton", "×", {kTopRight, L::kClosePos, L::kCloseSize},
                                                  UiStyle::kTextMuted);
  close->image()->cornerRadius = L::kCloseSize.y / 2;
  bind(close, &SettingViewDirector::CloseView);

  // Label and slider share one y, so a row moves as a whole. The label covers x from -300 to -110
  // and the slider from -105 to 295, inside a card that reaches from -330 to 330.
  auto sliderRow = [&](const std::string& name, float y, const std::string& jp, const std::string& en) {
    engine::Text* label = Label(card, name + "Label", {L::kRowLabelX, y}, L::kRowLabelSize, UiStyle::kBodySize);
    label->alignment = engine::TextAlign::MiddleLeft;
    LocalizeUI::AttachText(label, jp, en);
    // The range runs from 0 to the director's own step count in whole numbers, so the slider's
    // value is a step and not a fraction. Take the range from that constant so that both sides
    // agree.
    engine::Slider* slider = UiFactory::CreateSlider(card, name, {kTop, {L::kSliderX, y}, L::kSliderSize}, 0,
                                                     SettingViewDirector::kSliderSteps);
    slider->wholeNumbers = true;
    slider->fillColor = UiStyle::kPrimary;
    return slider;
  };
  view->bgmVolumeSlider = sliderRow("BGMVolumeSlider", L::kMusicY, "BGM", "Music");
  view->soundVolumeSlider = sliderRow("SoundVolumeSlider", L::kSoundY, "効果音", "Sound");

  engine::Text* rotateLabel = Label(card, "RotateModeLabel", {0, L::kRotateLabelY}, L::kInfoSize, UiStyle::kBodySize);
  LocalizeUI::AttachText(rotateLabel, "回転ボタン", "Rotate button");
  engine::Button* tap = PairButton(card, "RotateModeSelectButton1", -L::kPairX, "タップ", "Tap");
  engine::Button* hold = PairButton(card, "RotateModeSelectButton2", L::kPairX, "長押し", "Hold");
  bind(tap, &SettingViewDirector::RotateSelectButton1Pressed);
  bind(hold, &SettingViewDirector::RotateSelectButton2Pressed);
  engine::FontSizeGroup::Of({CaptionOf(tap), CaptionOf(hold)});
  view->rotateModeSelectButton1 = &tap->gameObject();
  view->rotateModeSelectButton2 = &hold->gameObject();

  // The action row reuses the pair's x positions and size, so its two buttons line up under the
  // rotate buttons.
  engine::Button* zoom = Button(card, "ZoomSettingButton", "ズーム設定", "Zoom", {kTop, {-L::kPairX, L::kActionsY}, L::kPairSize},
                                UiStyle::kSecondary);
  bind(zoom, &SettingViewDirector::ToGroundSettingScene);
  engine::Button* rate = Button(card, "RateButton", "評価する", "Rate us", {kTop, {L::kPairX, L::kActionsY}, L::kPairSize},
                                UiStyle::kPositive);
  bind(rate, &SettingViewDirector::RateButtonPressed);
  engine::FontSizeGroup::Of({CaptionOf(zoom), CaptionOf(rate)});

  // Top left, opposite the close button, so hiding it on phones without a motor leaves no gap.
  engine::Button* haptic = Button(card, "HapticButton", "振動", "Vibration", {{0, 1}, L::kHapticPos, L::kHapticSize},
                                  UiStyle::kSecondary);
  haptic->image()->cornerRadius = L::kHapticSize.y / 2;
  CaptionOf(haptic)->fontSize = L::kHapticFontSize;
  bind(haptic, &SettingViewDirector::HapticButtonPressed);
  // The "off" mark: a bar struck across the switch.
  engine::Image* strike = UiFactory::CreateImage(&haptic->gameObject(), "HapticNoImage",
                                                 {{0.5f, 0.5f}, {0, 0}, {L::kHapticSize.x * 0.9f, 10}}, UiStyle::kDanger, 6);
  // The bar lies across the button, so it must not catch presses meant for the switch underneath.
  strike->raycastTarget = false;
  strike->gameObject().transform().localRotation = 20;
  view->hapticButton = &haptic->gameObject();
  view->hapticNoImage = &strike->gameObject();

  // Created before the texts so that it is drawn behind them. It covers y from -650 to -970, and
  // the record lines placed on it run from -680 to -905; moving a line beyond that range takes it
  // off the panel.
  engine::Image* records = UiFactory::CreateImage(card, "RecordPanel", {kTop, L::kRecordPanelPos, L::kRecordPanelSize},
                                                  UiStyle::kField, UiStyle::kFieldRadius);
  records->raycastTarget = false;
  engine::Text* bestTitle = Label(card, "RecordTitle", {0, L::kRecordTitleY}, L::kInfoSize, UiStyle::kSmallSize,
                                  UiStyle::kTextMuted);
  LocalizeUI::AttachText(bestTitle, "ベスト記録", "Best");
  engine::Text* record = Label(card, "RecordScoreText", {0, L::kRecordY}, L::kInfoSize, L::kInfoFontSize + 6);
  record->bold = true;
  // The score, previous record and totals texts stay empty here and are handed to the view. The
  // "Best" caption is fixed, so it is localised on the spot and not kept.
  view->recordScoreText = record;
  view->preRecordText = Label(card, "PreRecordText", {0, L::kPrevY}, L::kInfoSize, UiStyle::kSmallSize,
                              UiStyle::kTextMuted);
  engine::Text* totalTitle = Label(card, "TotalTitleText", {0, L::kTotalTitleY}, L::kInfoSize, UiStyle::kSmallSize,
                                   UiStyle::kTextMuted);
  view->totalTitleText = totalTitle;
  // Two columns share this row, each given half the info width, 540 / 2 = 270, and set 130 to
  // either side of the centre.
  view->totalCountAnimalText = Label(card, "TotalCountAnimalText", {-L::kTotalsX, L::kTotalsY},
                                     {L::kInfoSize.x / 2, L::kInfoSize.y}, L::kInfoFontSize);
  view->totalHeightAnimalText = Label(card, "TotalHeightAnimalText", {L::kTotalsX, L::kTotalsY},
                                      {L::kInfoSize.x / 2, L::kInfoSize.y}, L::kInfoFontSize);
  return view;
}

// The reward button with its attention pulse, and the reward menu it opens over the screen.
void BuildRewardMenu(GameObject* canvas, GameObject* safeArea, TitleManager* manager) {
  // The badge belongs to the safe area and the menu to the whole canvas. Centred 140 in from the
  // right with a width of 250, the badge ends 15 units short of the edge.
  engine::Button* button = Button(safeArea, SceneObjectNames::RewardMenuButton, "+5 チェンジ", "+5 changes",
                                  {kTopRight, L::kRewardButtonPos, L::kRewardButtonSize}, UiStyle::kPositive);
  RewardMenuBuilder::AddAttentionPulse(&button->gameObject());
  // Build reads this field afterwards to tell the swaying animal what to avoid, so it must be set
  // before this function returns.
  manager->RewardMenuButton = &button->gameObject();
  ChangeCountRewardMenu* menu = RewardMenuBuilder::BuildOverlay(canvas);
  menu->showRewardMenuButton = &button->gameObject();
  button->onClick.AddListener([ref = engine::Ref<ChangeCountRewardMenu>(menu)] {
    if (ref) ref->ShowButtonPressed();
  });
}

}  // namespace

void TitleSceneBuilder::Build(Scene& scene) {
  // Created first because the steps below fill its fields as they produce objects.
  auto* manager = scene.CreateGameObject("TitleManager")->AddComponent<TitleManager>();
  GameObject* sound = scene.CreateGameObject(SceneObjectNames::ButtonSound);
  sound->AddComponent<engine::AudioSource>()->clip = "button.ogg";
  sound->AddComponent<SoundVolumeAdjuster>();
  // The script comes first: a copy in a reloaded title removes itself before its source can play.
  GameObject* music = scene.CreateGameObject(SceneObjectNames::MainSoundScript);
  music->AddComponent<MainSoundScript>();
  auto* tune = music->AddComponent<engine::AudioSource>();
  tune->clip = "bgm.ogg";
  tune->loop = true;
  tune->playOnAwake = true;

  GameObject* canvas = UiFactory::CreateCanvas(scene, "Canvas");
  // Everything at the screen's edges rests inside the safe area; the popups cover the screen.
  GameObject* safe = &engine::SafeArea::CreateNode(canvas)->gameObject();
  // The selector has to exist before the world is built, since BuildWorld stores the platforms in
  // it.
  GroundModeScript* selector = BuildSelector(safe);
  TitleSway* sway = BuildWorld(scene, selector);

  manager->titleText1 = TitleLine(safe, "TitleText1", "クリッター", "Critter", kTitle1Pos);
  manager->titleText2 = TitleLine(safe, "TitleText2", "スタック", "Stack", kTitle2Pos);
  manager->groundModeSegment = &selector->gameObject();

  engine::Button* play =
      Button(safe, SceneObjectNames::PlayButton, "スタート", "Play", {kBottom, kPlayPos, kPlaySize}, UiStyle::kPrimary);
  play->image()->cornerRadius = kPlaySize.y / 2;
  play->image()->shadowColor = UiStyle::kPanelShadow;
  CaptionOf(play)->fontSize = kPlayFontSize;
  const engine::Ref<TitleManager> ref(manager);
  play->onClick.AddListener([ref] {
    if (ref) ref->ToGameScene();
  });
  // The fader hangs under the play button with its target scene and timing, while the press itself
  // goes to the manager. No pointer to the fader is handed over here, so keep its object name and
  // parent as they are.
  GameObject* faderObject = scene.CreateGameObject(SceneObjectNames::PlayButton2, &play->gameObject());
  auto* fader = faderObject->AddComponent<engine::SceneFader>();
  fader->sceneName = "GameScene";
  fader->duration = kPlayFadeSeconds;
  fader->fadeColor = UiStyle::kSkyBottom;

  // No listener yet: the settings view it opens does not exist until BuildSettingView has run
  // further down.
  engine::Button* setting = Button(safe, "SettingButton", "設定", "Settings", {kBottom, kSettingPos, kSettingSize},
                                   UiStyle::kSecondary);
  manager->openSettingButton = &setting->gameObject();
  engine::Button* leaderboard = Button(safe, SceneObjectNames::LeaderboardButton, "ランキング", "Ranking",
                                       {kBottom, kLeaderboardPos, kSettingSize}, UiStyle::kSecondary);
  manager->openLeaderBoardButton = &leaderboard->gameObject();
  // These two sit side by side, covering x from -310 to -10 and 10 to 310, and their captions are
  // put in one font size group.
  engine::FontSizeGroup::Of({CaptionOf(setting), CaptionOf(leaderboard)});
  leaderboard->onClick.AddListener([ref] {
    if (ref) ref->LeanderboardButtonPressed();
  });
  engine::Text* testText = UiFactory::CreateText(safe, "testText", "", {kBottom, {0, 30}, {700, 40}}, UiStyle::kSmallSize);
  manager->testText = testText;

  SettingViewDirector* view = BuildSettingView(canvas);
  const engine::Ref<SettingViewDirector> viewRef(view);
  setting->onClick.AddListener([viewRef] {
    if (viewRef) viewRef->ShowButtonPressed();
  });
  // The popups are added after the safe area's node on the canvas, so they draw over the title's
  // own buttons. This call gets both parents because it makes popups as well as corner buttons.
  const TitleServicePanelsBuilder::Panels panels = TitleServicePanelsBuilder::Build(scene, canvas, safe);
  manager->leaderboardObjects = &LeaderboardPanelBuilder::Build(canvas)->gameObject();
  manager->simpleAlert = &KbPanelFactory::CreateSimpleAlert(canvas)->gameObject();
  // The service panels were built before the alert so that it draws above them, which means they
  // can receive it only now.
  panels.BindAlert(manager->simpleAlert.get());
  BuildRewardMenu(canvas, safe, manager);
  // Finishes the sway that BuildWorld returned. This must follow BuildRewardMenu, which sets the
  // field being read.
  sway->keepClearOf = manager->RewardMenuButton;
  sway->clearance = kSwayBadgeClearance;
}
