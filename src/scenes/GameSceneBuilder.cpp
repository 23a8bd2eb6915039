/*
 * Assembles the game scene in code and wires it together: physics, camera and platforms first,
 * then the play UI, the end menu, the reward and continue panels, the clip popup and the
 * leaderboard. The helpers store what they create in fields of AnimalGenerator, GameDirector and
 * KbClipManager, and button listeners lead back into those controllers. The order in Build
 * matters, because later steps read what earlier ones left: the rotate buttons go on to the end
 * menu, and the end menu leaves the reward button that the reward menus need. Creation order also
 * decides which elements of a canvas lie on top.
 */
#include "scenes/GameSceneBuilder.h"

#include <memory>
#include <string>

#include "ads/ChangeCountRewardMenu.h"
#include "core/LocalizeUI.h"
#include "engine/services/AudioSource.h"
#include "engine/draw/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/draw/ParticleSystem.h"
#include "engine/draw/ParticleSystemRenderer.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/core/Scene.h"
#include "engine/draw/SpriteRenderer.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/draw/VectorArt.h"
#include "engine/services/InstallPaths.h"
#include "engine/ui/Button.h"
#include "engine/ui/FontSizeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/SceneFader.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiStyle.h"
#include "play/AnimalGenerator.h"
#include "play/AnimalTemplates.h"
#include "play/CameraController.h"
#include "play/DesktopControls.h"
#include "play/GameDirector.h"
#include "scenes/RewardMenuBuilder.h"
#include "engine/ui/ClipPlayer.h"
#include "share/KbClipManager.h"
#include "share/ShareNote.h"
#include "ranking/PlayfabLeaderboardManager.h"
#include "scenes/LeaderboardPanelBuilder.h"
#include "scenes/SceneObjectNames.h"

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
constexpr Vec2 kBottom{0.5f, 0.0f};
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kBottomLeft{0.0f, 0.0f};
constexpr Vec2 kBottomRight{1.0f, 0.0f};
// Alpha 0 makes the touch bands and the tap area of the clip preview invisible while they still
// exist as images that take pointer hits.
constexpr Color kClear{1, 1, 1, 0};
constexpr Color kScoreColour{1, 1, 1, 1};

// The outline width of 4 is a starting value: BuildScoreLabels thins it afterwards to 2 for the
// rank labels and to 3 for the animal's name.
engine::Text* OutlinedLabel(GameObject* parent, const std::string& name, const std::string& text,
                            Vec2 anchor, Vec2 position, Vec2 size, float fontSize) {
  engine::Text* label = UiFactory::CreateText(parent, name, text, {anchor, position, size}, fontSize);
  label->color = kScoreColour;
  label->outlineColor = UiStyle::kTextOutline;
  label->outlineWidth = 4;
  label->bold = true;
  return label;
}

// A full-width band that catches pointer hits, keeping the finger off the play field there: from
// `height` inside the safe edge out past the screen's edge.
GameObject* TouchBlocker(GameObject* safeArea, const std::string& name, bool top, float height) {
  // The layout argument stays empty because anchors, pivot, size and position are all set by hand
  // below.
  engine::Image* band = UiFactory::CreateImage(safeArea, name, {}, kClear);
  auto* rt = band->gameObject().GetComponent<engine::RectTransform>();
  // The anchors span the parent from 0 to 1 sideways, so a sizeDelta.x of 0 means full width. Both
  // vertical anchors lie on the same edge, so sizeDelta.y is the band's real height.
  rt->anchorMin = {0, top ? 1.0f : 0.0f};
  rt->anchorMax = {1, top ? 1.0f : 0.0f};
  // The pivot sits on the band's inner edge and is moved inwards by height, so the overhang falls
  // outside. With a height of 200 and an overhang of 100, the top band is 300 tall and runs from
  // 200 below the safe edge to 100 above it.
  rt->pivot = {0.5f, top ? 0.0f : 1.0f};
  rt->sizeDelta = {0, height + L::kBandOverhang};
  rt->SetAnchoredPosition({0, top ? -height : height});
  return &band->gameObject();
}

// The caption is left empty here; callers fetch it through ControlCaptionOf, which gives it the
// border's colour, and then attach the localized text.
engine::Button* ControlButton(GameObject* canvas, const std::string& name, Vec2 anchor, Vec2 pos) {
  engine::Button* button =
      UiFactory::CreateButton(canvas, name, "", {anchor, pos, L::kControlButtonSize}, Color::White());
  engine::Image* face = button->image();
  face->borderColor = UiStyle::kSecondary;
  face->borderWidth = UiStyle::kBorderWidth * 2;
  return button;
}

// Finds the caption by its child name "Text", so the name used by UiFactory::CreateButton and this
// one must agree. Without such a child the result is nullptr, and the callers below use the result
// without testing it.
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

// Returns the caption and not the panel. BuildNotices climbs from it to the parent, because the
// panel is what has to be animated.
engine::Text* Notice(GameObject* canvas, const std::string& name, const std::string& japanese,
                     const std::string& english, Color fill) {
  engine::Image* panel = UiFactory::CreateImage(canvas, name, {kCentre, L::kNoticePos, L::kNoticeSize},
                                                fill, UiStyle::kPanelRadius);
  // A notice appears in the middle of the play field during a game, so it must not take the
  // finger's hits from what lies under it.
  panel->raycastTarget = false;
  panel->shadowColor = UiStyle::kPanelShadow;
  auto* caption = UiFactory::CreateStretched(&panel->gameObject(), "Text")->gameObject().AddComponent<engine::Text>();
  caption->fontSize = L::kNoticeFontSize;
  caption->bold = true;
  caption->color = UiStyle::kTextOnButton;
  LocalizeUI::AttachText(caption, japanese, english);
  return caption;
}

// Size and collision shape are both taken from the drawing file, so an edit of the SVG changes the
// look and the physics of the platform together. The drawing is loaded here from the full asset
// path, while the renderer is given the path relative to the asset folder.
GameObject* BuildPlatform(Scene& scene, const std::string& name, const std::string& sprite,
                          const std::shared_ptr<engine::PhysicsMaterial2D>& material) {
  const engine::VectorArt art = engine::VectorArt::Load(engine::InstallPaths::AssetDir() + "/" + sprite);
  GameObject* platform = scene.CreateGameObject(name);
  // Platforms share the layer of the animals, so anything that selects objects by that layer meets
  // the platforms as well.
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

// One short puff: 14 particles leave within 0.1 s, are slowed by the drag, grow to 1.7 times their
// size and live 0.8 s at most, so the cloud is over about 0.9 s after it starts. The sound sits on
// the same object, so whoever finds the cloud by name has both.
void BuildCloud(Scene& scene) {
  GameObject* cloud = scene.CreateGameObject(SceneObjectNames::cloudparticle);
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


// The bright and the plain end sound, the confetti that rides at the top of the view, and the
// point the animals are drawn into on a retry.
void BuildEndOfGameObjects(Scene& scene, GameObject* cameraObject) {
  // The sounds, the black hole point and the confetti are not stored in any controller field here.
  // Their names from SceneObjectNames are the handle by which other code can find them, so those
  // names must stay unique in the scene.
  scene.CreateGameObject(SceneObjectNames::KiraSound)->AddComponent<engine::AudioSource>()->clip = "kira.ogg";
  scene.CreateGameObject(SceneObjectNames::FallSound)->AddComponent<engine::AudioSource>()->clip = "fall.ogg";
  scene.CreateGameObject(SceneObjectNames::AnimalBlackHole)->transform().localPosition = L::kBlackHolePosition;

  GameObject* confetti = scene.CreateGameObject(SceneObjectNames::Confetti2D);
  // As a child of the camera the confetti follows the view when the camera climbs with the tower.
  confetti->transform().SetParent(&cameraObject->transform(), false);
  // The negated camera depth cancels the parent's own: with the camera at z = -10 the local z is
  // 10, which puts the confetti at world depth 0, in the plane of the play field.
  confetti->transform().localPosition = {0, L::kConfettiAboveCamera, -L::kCameraZ};
  auto* particles = confetti->AddComponent<engine::ParticleSystem>();
  particles->burstCount = L::kConfettiBurst;
  particles->emissionRate = L::kConfettiRate;
  particles->duration = L::kConfettiSeconds;
  // Pieces live between 3 and 4.5 s, so the opening burst and several seconds of steady emission
  // are in the air together. This cap bounds their sum and has to be weighed again when the burst,
  // the rate or the lifetime grows.
  particles->maxParticles = 400;
  particles->startLifetimeMin = 3.0f;
  particles->startLifetimeMax = 4.5f;
  particles->startSpeedMin = 0.5f;
  particles->startSpeedMax = 2.5f;
  particles->startSizeMin = 0.14f;
  particles->startSizeMax = 0.26f;
  particles->startRotationMin = 0;
  particles->startRotationMax = 360;
  particles->rotationSpeedMin = -420;
  particles->rotationSpeedMax = 420;
  particles->direction = -90;
  particles->spreadAngle = 120;
  particles->shapeRadius = 4.5f;
  particles->gravityModifier = 0.12f;
  particles->drag = 0.6f;
  particles->fadeOut = false;
  particles->colors = {UiStyle::kPrimary, UiStyle::kSecondary, UiStyle::kPositive, UiStyle::kDanger,
                       {1.0f, 0.86f, 0.30f, 1}, {0.72f, 0.55f, 0.95f, 1}};
  auto* renderer = confetti->AddComponent<engine::ParticleSystemRenderer>();
  renderer->sortingLayerName = "Particle";
}

// The play buttons leave downwards at game over: the rotate buttons by this animation played
// forwards, the exchange button by its entrance played backwards.
void AddLeaveAnimation(GameObject& button, Vec2 restPosition) {
  // The start is the button's resting place, so restPosition must be the position the button was
  // created with; otherwise it would jump when the animation begins. The end lies kControlsDrop
  // lower, the same distance that the change button's entrance covers.
  auto* away = button.AddComponent<engine::TweenAnimation>();
  away->kind = engine::TweenAnimation::Kind::LocalMove;
  away->from = Vec3{restPosition.x, restPosition.y, 0};
  away->to = Vec3{restPosition.x, restPosition.y - L::kControlsDrop, 0};
  away->duration = L::kControlsAwaySeconds;
  // InBack draws back a little before it leaves. It is the exact mirror of OutBack, so the change
  // button, whose OutBack entrance is played backwards, leaves with the same kind of movement.
  away->ease = engine::Ease::InBack;
}

// x counts from the card's middle and y from its top edge, with negative values further down. The
// box is one and a half times the font size high, so a size of 30 gets 45. The text starts empty:
// captions are filled by LocalizeUI, values later through the director's fields.
engine::Text* CardText(GameObject* card, const std::string& name, float x, float y, float width,
                       float fontSize, Color colour, bool bold) {
  engine::Text* label = UiFactory::CreateText(card, name, "", {kTopCentre, {x, y}, {width, fontSize * 1.5f}}, fontSize);
  label->color = colour;
  label->bold = bold;
  return label;
}

// The result card: a coloured banner, then this game's count and height side by side, the best
// of the ground mode under a thin rule, and the day's ranks at the foot.
GameObject* BuildResultCard(GameObject* canvas, GameDirector* director) {
  engine::Image* card = UiFactory::CreatePanel(canvas, "ResultObjects", {kCentre, L::kResultCardPos, L::kResultCardSize});
  GameObject* cardObject = &card->gameObject();
  const float width = L::kResultCardSize.x;

  engine::Image* banner = UiFactory::CreateImage(cardObject, "ResultBanner",
                                                 {kTopCentre, {0, -L::kResultBannerHeight / 2}, {width, L::kResultBannerHeight}},
                                                 UiStyle::kPrimary, UiStyle::kPanelRadius);
  // The banner, like the rule below, is decoration and stays out of the pointer's way.
  banner->raycastTarget = false;
  engine::Text* title = UiFactory::CreateText(&banner->gameObject(), "ResultTitle", "",
                                              {kCentre, {0, 0}, {width, L::kResultBannerHeight}}, L::kResultTitleSize);
  title->color = UiStyle::kTextOnButton;
  title->bold = true;
  LocalizeUI::AttachText(title, "けっか", "Result");

  // One column of the card. The three pointers are the addresses of fields of the director, so the
  // loop below can create a label and store it in the right field without a branch for count or
  // height. They are used during this call only.
  struct Column {
    const char* key;
    float x;
    const char* captionJa;
    const char* captionEn;
    engine::Ref<engine::Text>* result;
    engine::Ref<engine::Text>* record;
    engine::Ref<engine::Text>* rank;
  };
  const Column columns[] = {
      {"Score", -L::kResultColumnX, "どうぶつ", "Animals", &director->ResultScoreText,
       &director->RecordScoreText, &director->dailyCountRankResultText},
      {"Height", L::kResultColumnX, "たかさ", "Height", &director->ResultHeightText,
       &director->RecordHeightText, &director->dailyHeightRankResultText},
  };
  const float w = L::kResultColumnWidth;
  // The best of the ground mode, as one group the share screenshot can leave out.
  GameObject* bestPanel = &UiFactory::CreateStretched(cardObject, SceneObjectNames::EndBestPanel)->gameObject();
  director->endBestPanel = bestPanel;
  for (const Column& c : columns) {
    // The key is built into the object names: "Score" gives ScoreCaption, ResultScoreText,
    // ScoreBestCaption, RecordScoreText and DailyRankScoreResultText. Changing a key therefore
    // renames five objects.
    const std::string key = c.key;
    LocalizeUI::AttachText(CardText(cardObject, key + "Caption", c.x, L::kResultCaptionY, w, UiStyle::kBodySize,
                      UiStyle::kTextMuted, true),
             c.captionJa, c.captionEn);
    *c.result = CardText(cardObject, "Result" + key + "Text", c.x, L::kResultValueY, w, L::kResultValueSize,
                         UiStyle::kPrimary, true);
    // The two best texts hang under bestPanel, so hiding that panel leaves the result and the
    // day's rank standing. The panel is stretched over the whole card, which is why their
    // positions count from the card's top like those of the other rows.
    LocalizeUI::AttachText(CardText(bestPanel, key + "BestCaption", c.x, L::kResultBestCaptionY, w, UiStyle::kSmallSize,
                      UiStyle::kTextMuted, true),
             "ベスト", "Best");
    *c.record = CardText(bestPanel, "Record" + key + "Text", c.x, L::kResultBestY, w, L::kResultBestSize,
                         UiStyle::kText, true);
    *c.rank = CardText(cardObject, "DailyRank" + key + "ResultText", c.x, L::kResultRankY, w, L::kResultRankSize,
                       UiStyle::kSecondary, true);
  }
  // The rule keeps the padding free at both ends: a card 600 wide with a padding of 24 gets a rule
  // of 552.
  engine::Image* rule = UiFactory::CreateImage(cardObject, "ResultRule", {kTopCentre, {0, L::kResultRuleY}, {width - 2 * UiStyle::kPadding, 4}},
                                               UiStyle::kTrack, 2);
  rule->raycastTarget = false;

  // Under the card, so it arrives and leaves with the result.
  engine::Button* boards = UiFactory::CreateButton(cardObject, "ShowLeaderboardButton", "",
                                                   {kTopCentre, L::kLeaderboardButtonPos, L::kLeaderboardButtonSize},
                                                   UiStyle::kSecondary);
  // A radius of half the height rounds the ends into full semicircles.
  boards->image()->cornerRadius = L::kLeaderboardButtonSize.y / 2;
  LocalizeUI::AttachText(CaptionOf(boards), "ランキングを見る", "Leaderboard");
  // The listener holds a plain pointer, as do the other director buttons of this scene, so the
  // director has to live as long as the button can be pressed.
  boards->onClick.AddListener([director] { director->ShowLeaderboardButtonPressed(); });
  return cardObject;
}

// The small preview: a frame and the clip, both hidden until the recording stops; a tap opens the
// large preview.
void BuildClipPreview(GameObject* endMenu, GameDirector* director, KbClipManager* clips) {
  const Vec2 square{L::kClipPreviewSide, L::kClipPreviewSide};
  // The tap area is made for a tall clip, while frame and picture start out square: a side of 200
  // gives an area 220 wide and 480 high.
  const float tallest = L::kClipPreviewSide * 2.4f;
  engine::Button* preview = UiFactory::CreateButton(endMenu, SceneObjectNames::ClipPreview, "",
                                                    {kBottomRight, L::kClipPreviewPos, {square.x * 1.1f, tallest}}, kClear);
  preview->onClick.AddListener([clips] { clips->ShowClip(); });
  // The frame is created before the player, so it lies behind the picture. Neither of them takes
  // hits, which leaves the tap to the button that carries them.
  engine::Image* outline = UiFactory::CreateImage(&preview->gameObject(), SceneObjectNames::ClipPreviewOutline, {kCentre, {0, 0}, square},
                                                  Color::White(), L::kClipOutlineRadius);
  outline->raycastTarget = false;
  outline->gameObject().SetActive(false);
  auto* player = UiFactory::CreateElement(&preview->gameObject(), SceneObjectNames::ClipPreviewImage, {kCentre, {0, 0}, square})
                     ->gameObject().AddComponent<engine::ClipPlayer>();
  player->raycastTarget = false;
  // Frame and picture are switched off one by one while the button above them stays active. The
  // director receives both objects, since they have to be shown separately from the button.
  player->gameObject().SetActive(false);
  director->clipPreviewObject = &player->gameObject();
  director->clipPreviewObjectOutline = &outline->gameObject();
}

// The large preview popup on a canvas of its own, over everything else of the game, and the
// note that tells where a shared file went.
void BuildClipPopup(Scene& scene, KbClipManager* clips, GameDirector* director) {
  GameObject* canvas = UiFactory::CreateCanvas(scene, "ClipCanvas", L::kClipCanvasOrder);
  GameObject* popup = &UiFactory::CreateStretched(canvas, SceneObjectNames::ClipObjects)->gameObject();
  // The backdrop comes first among the popup's children, so it lies under the frame and the
  // buttons.
  UiFactory::CreateBackdrop(popup, "ClipBackdrop");
  // A white frame that the clip fills but for a thin edge; both take the screen's shape together.
  engine::Image* frame = UiFactory::CreateImage(popup, SceneObjectNames::ClipPreviewLarge,
                                                {kCentre, L::kClipPopupPreviewPos, {L::kClipPopupSide, L::kClipPopupSide}},
                                                Color::White(), L::kClipOutlineRadius);
  frame->raycastTarget = false;
  engine::RectTransform* inset = UiFactory::CreateStretched(&frame->gameObject(), "ClipPreviewLargeImage");
  // A negative sizeDelta on a stretched element shrinks it against its parent. With an edge of 8,
  // a frame of 600 holds a picture of 584, and the border keeps its width when the frame changes
  // its shape.
  inset->sizeDelta = {-2 * L::kClipPopupEdge, -2 * L::kClipPopupEdge};
  auto* player = inset->gameObject().AddComponent<engine::ClipPlayer>();
  player->raycastTarget = false;
  engine::Button* share = UiFactory::CreateButton(popup, SceneObjectNames::ShareClipButton, "",
                                                  {kCentre, L::kClipShareButtonPos, L::kClipShareButtonSize});
  LocalizeUI::AttachText(CaptionOf(share), "シェアする", "Share");
  share->onClick.AddListener([clips] { clips->ClipShare(); });
  engine::Button* close = UiFactory::CreateButton(popup, SceneObjectNames::CloseClipButton, "",
                                                  {kCentre, L::kClipCloseButtonPos, L::kClipCloseButtonSize},
                                                  UiStyle::kSecondary);
  LocalizeUI::AttachText(CaptionOf(close), "とじる", "Close");
  close->onClick.AddListener([clips] { clips->CloseClip(); });
  // Hidden after its children are in place; the clip manager gets the whole popup, so one switch
  // shows or hides everything in it.
  popup->SetActive(false);
  clips->clipObjects = popup;
  clips->previewObject = &frame->gameObject();
  clips->shareClipButton = &share->gameObject();

  // The note is a sibling of the popup and not its child, so it can be seen while the popup is
  // closed, for instance after a share from the result card.
  GameObject* noteArea = &engine::SafeArea::CreateNode(canvas, "ShareNoteSafeArea")->gameObject();
  engine::Image* note = UiFactory::CreateImage(noteArea, SceneObjectNames::ShareNote, {kTopCentre, L::kShareNotePos, L::kShareNoteSize},
                                               UiStyle::kBackdrop, UiStyle::kPanelRadius);
  note->raycastTarget = false;
  // The text box is 24 narrower and 12 lower than the note, which leaves 12 free at each side and
  // 6 above and below.
  engine::Text* noteText = UiFactory::CreateText(&note->gameObject(), "ShareNoteText", "",
                                                 {kCentre, {0, 0}, L::kShareNoteSize - Vec2{24, 12}}, L::kShareNoteFontSize);
  noteText->color = UiStyle::kTextOnButton;
  auto* noteComponent = note->gameObject().AddComponent<ShareNote>();
  noteComponent->label = noteText;
  note->gameObject().SetActive(false);
  // Director and clip manager share this one note, so a message from one replaces whatever the
  // other was showing.
  director->shareNote = noteComponent;
  clips->shareNote = noteComponent;
}

// Share and review buttons ride under the result card, so they come and go with it.
void BuildShareButtons(GameObject* card, GameDirector* director) {
  engine::Button* share = UiFactory::CreateButton(card, SceneObjectNames::ShareButton, "", {kTopCentre, L::kShareButtonPos, L::kCardButtonSize},
                                                  UiStyle::kPositive);
  LocalizeUI::AttachText(CaptionOf(share), "シェア", "Share");
  share->onClick.AddListener([director] { director->ShareButtonPressed(); });
  engine::Button* review = UiFactory::CreateButton(card, SceneObjectNames::ReviewButton, "", {kTopCentre, L::kReviewButtonPos, L::kCardButtonSize},
                                                   UiStyle::kSecondary);
  LocalizeUI::AttachText(CaptionOf(review), "レビュー", "Review");
  review->onClick.AddListener([director] { director->WriteReview(); });
  // The two captions are sized as a group, so a longer word in one language does not leave the
  // buttons side by side with unequal text.
  engine::FontSizeGroup::Of({CaptionOf(share), CaptionOf(review)});
}

// Must run after BuildControlButtons, which makes the two rotate buttons, and before
// BuildRewardMenus, which reads director->showRewardMenuButton. Result card, end menu and reward
// button are separate children of the canvas, so each can be hidden without the others.
void BuildEndMenu(GameObject* canvas, GameDirector* director, KbClipManager* clips, engine::Button* rotateTap,
                  engine::Button* rotateHold) {
  // Both rotate buttons rest at the same place, so they get the same way out, whichever of them is
  // showing when the game ends.
  AddLeaveAnimation(rotateTap->gameObject(), L::kRotateButtonPos);
  AddLeaveAnimation(rotateHold->gameObject(), L::kRotateButtonPos);
  director->ResultObjects = BuildResultCard(canvas, director);
  // ResultObjects and endScorePanel refer to the same card, so switching one of them off switches
  // off the other.
  director->endScorePanel = director->ResultObjects;
  BuildShareButtons(director->ResultObjects.get(), director);
  // The end menu's buttons and the clip preview, as one group the share screenshot leaves out;
  // they rest inside the safe area.
  GameObject* endMenu = &engine::SafeArea::CreateNode(canvas, SceneObjectNames::EndMenu)->gameObject();
  director->endMenu = endMenu;
  BuildClipPreview(endMenu, director, clips);

  engine::Button* retry =
      UiFactory::CreateButton(endMenu, SceneObjectNames::RetryButton, "", {kBottom, L::kRetryButtonPos, L::kRetryButtonSize});
  engine::Text* retryCaption = CaptionOf(retry);
  retryCaption->fontSize = L::kRetryFontSize;
  LocalizeUI::AttachText(retryCaption, "もう一回", "Retry");
  retry->image()->borderColor = UiStyle::kTextOnButton;
  retry->image()->borderWidth = UiStyle::kBorderWidth;
  retry->onClick.AddListener([director] { director->RetryButtonPressed(); });
  // The list holds the retry button alone. The way back to the title is kept apart in backButton2
  // because it appears later.
  director->endButtons = {&retry->gameObject()};

  // The way back appears beside the retry button shortly after the game ends; it carries the
  // fade to the title.
  engine::Button* back2 = UiFactory::CreateButton(endMenu, "BackButton2", "", {kBottom, L::kBackButtonPos, L::kBackButtonSize},
                                                  UiStyle::kSecondary);
  back2->image()->borderColor = UiStyle::kTextOnButton;
  back2->image()->borderWidth = UiStyle::kBorderWidth;
  LocalizeUI::AttachText(CaptionOf(back2), "タイトル", "Title");
  back2->onClick.AddListener([director] { director->BackTitle(); });
  // The fader sits on the button itself and carries the target scene and the duration. The click
  // goes to BackTitle, so leaving the game passes through the director.
  auto* fader = back2->gameObject().AddComponent<engine::SceneFader>();
  fader->sceneName = "TitleScene";
  fader->duration = L::kTitleFadeSeconds;
  back2->gameObject().SetActive(false);
  director->backButton2 = &back2->gameObject();

  // The parent is the canvas and not the end menu, so hiding the end menu does not hide this
  // button. It has no listener yet: BuildRewardMenus adds it once the menu that it opens exists.
  engine::Button* reward = UiFactory::CreateButton(canvas, "ShowRewardMenuButton", "", {kCentre, L::kRewardButtonPos, L::kRewardButtonSize},
                                                   UiStyle::kPositive);
  LocalizeUI::AttachText(CaptionOf(reward), "チェンジ回数を増やす", "More changes");
  reward->gameObject().SetActive(false);
  director->showRewardMenuButton = &reward->gameObject();
}

// The reward menus of the end menu: the one its button opens and the one the game over opens.
void BuildRewardMenus(GameObject* canvas, GameDirector* director) {
  ChangeCountRewardMenu* automatic = RewardMenuBuilder::BuildAutomatic(canvas);
  // The overlay is created second and so lies above the automatic menu. The two are easily
  // confused below: adStatusText belongs to the overlay, adStatusText2 to the automatic menu.
  ChangeCountRewardMenu* overlay = RewardMenuBuilder::BuildOverlay(canvas);
  // Both menus get the same button, so either of them can act on it, whichever was used.
  for (ChangeCountRewardMenu* menu : {automatic, overlay}) menu->showRewardMenuButton = director->showRewardMenuButton;
  director->rewardMenuObjectAuto = &automatic->gameObject();
  director->adStatusText = overlay->adStatusText;
  director->adStatusText2 = automatic->adStatusText;
  // The button comes from BuildEndMenu. If it was not set, or has no Button component, no listener
  // is added and the menus are still built.
  if (auto* button = director->showRewardMenuButton ? director->showRewardMenuButton->GetComponent<engine::Button>() : nullptr) {
    // The listener keeps a Ref and tests it at the press, so a press does nothing when the menu is
    // no longer there.
    button->onClick.AddListener([ref = engine::Ref<ChangeCountRewardMenu>(overlay)] {
      if (ref) ref->ShowButtonPressed();
    });
  }
}

// The continue offer: a video that rewinds the tower, or giving up.
void BuildContinueOffer(GameObject* panel, AnimalGenerator* generator) {
  // Fills the panel that Build creates, hides and hands to the generator as tmpStopObject. Both
  // answers go to the generator: one asks for the reward video, the other accepts the game over.
  engine::Text* title = UiFactory::CreateText(panel, "ContinueTitle", "", {kTopCentre, {0, -90}, {560, 90}}, L::kResultTitleSize);
  title->color = UiStyle::kText;
  title->bold = true;
  LocalizeUI::AttachText(title, "つづけますか？", "Continue?");
  engine::Text* body = UiFactory::CreateText(panel, "ContinueText", "", {kTopCentre, {0, -215}, {560, 130}}, 30);
  body->color = UiStyle::kTextMuted;
  LocalizeUI::AttachText(body, "動画を見ると、最後の動物を\n落とす前にもどせます", "Watch a video to put the tower back\nas it stood before the last drop");
  // Each of the two listeners copies this Ref and tests it before the call, so a press after the
  // generator has gone has no effect.
  const engine::Ref<AnimalGenerator> ref(generator);
  engine::Button* video = UiFactory::CreateButton(panel, SceneObjectNames::ContinueVideoButton, "", {kBottom, {0, 265}, {480, 118}}, UiStyle::kPositive);
  LocalizeUI::AttachText(CaptionOf(video), "▶ 動画を見て続ける", "▶ Watch and continue");
  video->onClick.AddListener([ref] {
    if (ref) ref->ShowRewardButtonPressed();
  });
  engine::Button* giveUp = UiFactory::CreateButton(panel, SceneObjectNames::ContinueGiveUpButton, "", {kBottom, {0, 110}, {480, 104}}, UiStyle::kSecondary);
  LocalizeUI::AttachText(CaptionOf(giveUp), "あきらめる", "Give up");
  giveUp->onClick.AddListener([ref] {
    if (ref) ref->SelectGameOverButtonPressed();
  });
  engine::FontSizeGroup::Of({CaptionOf(video), CaptionOf(giveUp)});
}

// The current settings are read, changed in three places and written back, so the values not named
// here keep what the world had.
void UsePhysicsOfTheGame(Scene& scene) {
  engine::PhysicsSettings physics = scene.physics().settings();
  physics.gravity = {0, L::kGravity};
  physics.velocityIterations = L::kVelocityIterations;
  physics.positionIterations = L::kPositionIterations;
  scene.physics().SetSettings(physics);
}

// Friction is the one physical value that differs between the materials; the bounciness is common
// to animals and platforms.
std::shared_ptr<engine::PhysicsMaterial2D> Material(const char* name, float friction) {
  auto material = std::make_shared<engine::PhysicsMaterial2D>();
  material->name = name;
  material->friction = friction;
  material->bounciness = L::kBounciness;
  return material;
}

// The two controllers the rest of the scene is wired to.
struct Controllers {
  AnimalGenerator* generator;
  GameDirector* director;
};

// Camera, platforms, cloud, the controllers, the sounds and the end-of-game effects.
Controllers BuildWorld(Scene& scene) {
  // One object per kind of surface: both platforms hold the same ground material and the generator
  // receives the animal material. A later change to one of these objects reaches everything that
  // shares it.
  auto animalMaterial = Material("AnimalMaterial", L::kAnimalFriction);
  auto groundMaterial = Material("GroundMaterial", L::kPlatformFriction);

  GameObject* cameraObject = scene.CreateGameObject(SceneObjectNames::MainCamera);
  // The tag is set besides the object name, so the camera can be found by either.
  cameraObject->tag = "MainCamera";
  cameraObject->transform().localPosition = {0, 0, L::kCameraZ};
  cameraObject->AddComponent<engine::Camera>()->orthographicSize = L::kCameraSize;
  cameraObject->AddComponent<CameraController>();

  // Both platforms are built at the same position and handed to the generator. Nothing here picks
  // one, so they overlap until the one that does not belong to the ground mode is switched off.
  GameObject* daiNormal = BuildPlatform(scene, "daiNormal", "platforms/ground_normal.svg", groundMaterial);
  GameObject* daiSmall = BuildPlatform(scene, "daiSmall", "platforms/ground_small.svg", groundMaterial);
  BuildCloud(scene);

  GameObject* generatorObject = scene.CreateGameObject(SceneObjectNames::AnimalGenerator);
  auto* generator = generatorObject->AddComponent<AnimalGenerator>();
  // The drop sound and the desktop controls share the generator's object, where the generator can
  // reach them as neighbouring components.
  generatorObject->AddComponent<engine::AudioSource>()->clip = "drop.ogg";
  generatorObject->AddComponent<DesktopControls>();
  GameObject* directorObject = scene.CreateGameObject(SceneObjectNames::GameDirector);
  auto* director = directorObject->AddComponent<GameDirector>();
  scene.CreateGameObject(SceneObjectNames::ButtonSound)->AddComponent<engine::AudioSource>()->clip = "button.ogg";
  // Needs the camera object from above, because the confetti is attached to it.
  BuildEndOfGameObjects(scene, cameraObject);

  generator->daiNormal = daiNormal;
  generator->daiSmall = daiSmall;
  generator->animalMaterial = animalMaterial;
  return {generator, director};
}

// The count and height of the tower, today's ranks under each, and the animal's name.
void BuildScoreLabels(GameObject* canvas, AnimalGenerator* generator, GameDirector* director) {
  // The texts given here are starting values, shown until the generator writes the first count and
  // height.
  engine::Text* count = OutlinedLabel(canvas, "CountScoreText", "0匹", kTopCentre, L::kCountLabelPos,
                                      L::kScoreLabelSize, L::kScoreFontSize);
  engine::Text* height = OutlinedLabel(canvas, "HeightLabel", "0m", kTopCentre, L::kHeightLabelPos,
                                       L::kScoreLabelSize, L::kScoreFontSize);
  // The generator holds these two labels as game objects, whereas the rank labels below are stored
  // as Text components.
  generator->CountScoreText = &count->gameObject();
  generator->HeightLabel = &height->gameObject();

  // Title and value of a rank are placed relative to the score label of their column, so moving
  // that label takes them along. A column at (-200, -80) with an offset of (0, -60) gives (-200,
  // -140).
  auto rankLabel = [&](const std::string& name, Vec2 column, Vec2 offset) {
    engine::Text* label = OutlinedLabel(canvas, name, "", kTopCentre, column + offset, L::kRankLabelSize,
                                        L::kRankFontSize);
    label->outlineWidth = 2;
    return label;
  };
  engine::Text* countRankTitle = rankLabel("dailyCountRankTitleText", L::kCountLabelPos, L::kRankTitleOffset);
  engine::Text* countRank = rankLabel("dailyCountRankText", L::kCountLabelPos, L::kRankValueOffset);
  // The names without "Count" belong to the height: dailyRankText shows the place by height and
  // dailyCountRankText the place by count.
  engine::Text* heightRankTitle = rankLabel("dailyRankTitleText", L::kHeightLabelPos, L::kRankTitleOffset);
  engine::Text* heightRank = rankLabel("dailyRankText", L::kHeightLabelPos, L::kRankValueOffset);
  LocalizeUI::AttachText(countRankTitle, "今日の順位", "Today");
  LocalizeUI::AttachText(heightRankTitle, "今日の順位", "Today");
  // A dash stands in until a rank is known. It is the same in both languages, so it needs no
  // LocalizeUI.
  countRank->text = "-";
  heightRank->text = "-";
  generator->dailyCountRankTitleText = countRankTitle;
  generator->dailyCountRankText = countRank;
  generator->dailyRankTitleText = heightRankTitle;
  generator->dailyRankText = heightRank;

  engine::Text* name = OutlinedLabel(canvas, "AnimalNameText", "", kTopCentre, L::kNameLabelPos,
                                     L::kNameLabelSize, L::kNameFontSize);
  name->outlineWidth = 3;
  // This label goes to the director, unlike the others of this group, which belong to the
  // generator.
  director->animalNameText = name;
}

// The change button: its picture, the remaining count and the slide-in from below.
GameObject& BuildChangeButton(GameObject* canvas, AnimalGenerator* generator) {
  engine::Button* change =
      ControlButton(canvas, SceneObjectNames::ChangeAnimalButton, kBottomRight, L::kChangeButtonPos);
  change->onClick.AddListener([generator] { generator->ChangeButtonPressed(); });
  GameObject& changeObject = change->gameObject();
  // The caption is the button's picture; it sits above the remaining count when one is shown.
  engine::Text* picture = ControlCaptionOf(change);
  // The caption is first tied to a single point in the button's middle. From then on sizeDelta is
  // its real size and no longer a difference to the parent, so the anchor has to be set before
  // size and position are meaningful.
  auto* pictureRect = picture->gameObject().GetComponent<engine::RectTransform>();
  pictureRect->SetAnchor(kCentre);
  pictureRect->sizeDelta = L::kChangePictureSize;
  pictureRect->SetAnchoredPosition(L::kChangePicturePos);
  LocalizeUI::AttachText(picture, "チェンジ", "Change");
  // The "5" is a starting text; the generator overwrites it through remainChangeCountText.
  auto* remain = UiFactory::CreateText(&changeObject, "RemainChangeCountText", "5",
                                       {kCentre, L::kChangeCountPos, L::kChangeCountSize}, L::kChangeCountFontSize);
  remain->color = UiStyle::kPrimary;
  remain->bold = true;
  // The entrance ends exactly where the button was created, so it comes to rest in its place.
  // OutBack overshoots slightly before it settles. The same component serves the exit when it is
  // played backwards, so a change of its duration or distance affects both.
  auto* intro = changeObject.AddComponent<engine::TweenAnimation>();
  intro->kind = engine::TweenAnimation::Kind::LocalMove;
  intro->from = Vec3{L::kChangeButtonPos.x, L::kChangeButtonPos.y - L::kControlsDrop, 0};
  intro->to = Vec3{L::kChangeButtonPos.x, L::kChangeButtonPos.y, 0};
  intro->duration = L::kButtonIntroSeconds;
  intro->ease = engine::Ease::OutBack;
  generator->ChangeAnimalButton = &changeObject;
  // Despite the field's name this is the caption's object, so hiding it leaves the button's face
  // and the remaining count visible.
  generator->changeAnimalButtonImage = &picture->gameObject();
  generator->remainChangeCountText = remain;
  return changeObject;
}

// The two rotate buttons (only one shows, by the stored rotate mode).
struct RotateButtons {
  engine::Button* tap;
  engine::Button* hold;
};

// Rotate by tap, rotate while held, and change; the director shows and hides them.
RotateButtons BuildControlButtons(GameObject* canvas, AnimalGenerator* generator, GameDirector* director) {
  // Both rotate buttons share anchor, position and size and so cover each other completely. If
  // both were active, the one created later would take the touches.
  engine::Button* rotateTap = ControlButton(canvas, SceneObjectNames::RotateButton2, kBottomLeft, L::kRotateButtonPos);
  engine::Text* rotateTapCaption = ControlCaptionOf(rotateTap);
  LocalizeUI::AttachText(rotateTapCaption, "回転", "Rotate");
  rotateTap->onClick.AddListener([generator] { generator->RotateTopAnimal(); });

  engine::Button* rotateHold =
      ControlButton(canvas, SceneObjectNames::RotateButtonLongTap, kBottomLeft, L::kRotateButtonPos);
  engine::Text* rotateHoldCaption = ControlCaptionOf(rotateHold);
  LocalizeUI::AttachText(rotateHoldCaption, "長押し\n回転", "Hold to\nrotate");
  // Holding needs the press and the release as separate events: the first starts the rotation and
  // the second ends it. A click would come only after the finger has left the button.
  rotateHold->onPointerDown.AddListener([generator] { generator->RotateButtonLongTapped(); });
  rotateHold->onPointerUp.AddListener([generator] { generator->RotateButtonLongTappedEnd(); });

  GameObject& changeObject = BuildChangeButton(canvas, generator);
  // One caption size for the row, whichever rotate button shows and whatever the language.
  engine::FontSizeGroup::Of({rotateTapCaption, rotateHoldCaption, CaptionOf(changeObject.GetComponent<engine::Button>())});

  // The director gets the buttons and their captions because it switches between them. The change
  // button goes to the generator in BuildChangeButton and to the director here, as both of them
  // work with it.
  director->RotateButton2 = &rotateTap->gameObject();
  director->RotateButtonLongTap = &rotateHold->gameObject();
  director->rotateButtonText2 = rotateTapCaption;
  director->rotateButtonTextLongTap = rotateHoldCaption;
  director->ChangeAnimalButton = &changeObject;
  // Returned so that BuildEndMenu can give these two their leave animation.
  return {rotateTap, rotateHold};
}

// "Changed!" pops up in place; "New record!" slides down from above the screen.
void BuildNotices(GameObject* canvas, AnimalGenerator* generator) {
  engine::Text* changeNotice = Notice(canvas, "ChangeNotice", "チェンジ！", "Changed!", UiStyle::kSecondary);
  // From the caption up to its panel, so that background, shadow and text move as one.
  GameObject* changeNoticeObject = &changeNotice->gameObject().transform().parent()->gameObject();
  // Scaled to nothing in x and y, the notice is active but invisible. This equals the start of the
  // animation below, so the pop begins without a jump.
  changeNoticeObject->transform().localScale = {0, 0, 1};
  auto* pop = changeNoticeObject->AddComponent<engine::TweenAnimation>();
  pop->kind = engine::TweenAnimation::Kind::Scale;
  pop->from = Vec3{0, 0, 1};
  pop->to = Vec3{1, 1, 1};
  pop->duration = L::kNoticeSeconds;
  pop->ease = engine::Ease::OutBack;
  generator->changeNoticeObject = changeNoticeObject;

  engine::Text* recordNotice = Notice(canvas, "NewRecordNotice", "新記録！", "New record!", UiStyle::kPrimary);
  GameObject* recordNoticeObject = &recordNotice->gameObject().transform().parent()->gameObject();
  // The record notice rests 1.2 notice heights above the place of the change notice, which leaves
  // a gap of a fifth of a height: at a height of 100 it is 120 higher with 20 free between them.
  // Both can therefore be seen at once.
  const Vec3 shown{L::kNoticePos.x, L::kNoticePos.y + L::kNoticeSize.y * 1.2f, 0};
  // The parking place lies more than 1000 units above the resting place to keep the notice out of
  // view. The object stays active there, so its position is all that hides it.
  const Vec3 hidden{shown.x, shown.y + L::kRecordNoticeDrop + 1000, 0};
  recordNoticeObject->transform().localPosition = hidden;
  auto* slide = recordNoticeObject->AddComponent<engine::TweenAnimation>();
  slide->kind = engine::TweenAnimation::Kind::LocalMove;
  // The slide starts from the parking place set above; the two must stay equal or the notice would
  // jump when it is played.
  slide->from = hidden;
  slide->to = shown;
  slide->duration = L::kNoticeSeconds;
  slide->ease = engine::Ease::OutBack;
  generator->newrecordNoticeObject = recordNoticeObject;
}

}  // namespace

// Expects a scene in which none of this has been built yet, since objects are created without
// looking for existing ones.
void GameSceneBuilder::Build(Scene& scene) {
  AnimalTemplates::RegisterAll();
  // The physics settings come before the platforms, so the bodies are created in a world that
  // already has the game's gravity and iteration counts.
  UsePhysicsOfTheGame(scene);
  const auto [generator, director] = BuildWorld(scene);

  // The play UI. Panels first, so that they lie under the labels and buttons.
  GameObject* canvas = UiFactory::CreateCanvas(scene, "Canvas");
  // The labels and buttons at the screen's edges rest inside the safe area.
  GameObject* hud = &engine::SafeArea::CreateNode(canvas)->gameObject();
  // The two bands are the first children of the safe area. Labels and buttons follow and lie above
  // them, so a button inside a band still receives its own touches.
  director->NotTouchPanel = TouchBlocker(hud, "NotTouchPanel", false, kBottomBandHeight);
  director->NotTouchPanel2 = TouchBlocker(hud, "NotTouchPanel2", true, kTopBandHeight);
  BuildScoreLabels(hud, generator, director);
  const RotateButtons rotate = BuildControlButtons(hud, generator, director);
  // The notices are placed on the canvas and not in the safe area, so they are centred on the
  // whole screen.
  BuildNotices(canvas, generator);

  // The clip manager must exist before the end menu, because the tap on the small preview calls
  // it. Its popup fields are filled further down by BuildClipPopup, before any button can be
  // pressed.
  auto* clips = scene.CreateGameObject(SceneObjectNames::KbClipManager)->AddComponent<KbClipManager>();
  BuildEndMenu(canvas, director, clips, rotate.tap, rotate.hold);
  BuildRewardMenus(canvas, director);
  // Created after the play UI and the end menu on the same canvas, so the offer lies above both of
  // them when it is shown.
  engine::Image* continuePanel = UiFactory::CreatePanel(canvas, SceneObjectNames::ContinuePanel, {kCentre, {0, 0}, kResultPanelSize});
  BuildContinueOffer(&continuePanel->gameObject(), generator);
  continuePanel->gameObject().SetActive(false);
  // The generator holds the panel and can show or hide the whole offer with this one object.
  generator->tmpStopObject = &continuePanel->gameObject();
  BuildClipPopup(scene, clips, director);
  // The leaderboard is the last child added to this canvas and therefore covers the other panels
  // on it; the clip popup has a canvas with a sorting order of its own.
  director->playfabLeaderboard = LeaderboardPanelBuilder::Build(canvas);
}
