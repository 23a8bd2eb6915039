/*
 * Builds the views of house ads, banner cards and full-screen pages, as children of one canvas in
 * the persistent scene. A banner placement is given in dp from the top left; it becomes a pixel
 * rectangle measured from the bottom left and is then divided by the canvas scale. The picture
 * size functions tell a loader how many pixels to decode, using the same layout figures as the
 * views. CreateBanner returns a hidden view for its caller to show. CreateFullScreen returns a
 * page that is already up, with a HouseAdFullScreenView that runs it and destroys it on closing.
 */
#include "platform/services/HouseAdOverlay.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/device/Screen.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiStyle.h"
#include "platform/services/HouseAdFullScreenView.h"

using engine::Color;
using engine::GameObject;
using engine::UiFactory;
using engine::UiStyle;
using engine::Vec2;

namespace platform {
namespace {

constexpr Color kBadge{1.0f, 0.78f, 0.2f, 1};
// Limits for the height of a banner without a fixed size, which is otherwise 15% of its width.
constexpr float kAdaptiveMinDp = 50;
constexpr float kAdaptiveMaxDp = 90;

// Screen pixels per unit of the banner placements: a dp on Android, a point on an iPhone.
float DpScale() { return std::max(0.5f, engine::Device::Current().pointScale()); }

// Screen pixels per canvas unit at the current window size: layout divides by it, picture decoding
// multiplies by it.
float CanvasScale() {
  return engine::Canvas::ScaleFactorFor(static_cast<float>(engine::Screen::width()),
                                        static_cast<float>(engine::Screen::height()),
                                        engine::Canvas::ScaleMode::Expand);
}

// The banner's size in density-independent units.
Vec2 BannerSizeDp(const engine::BannerPlacement& placement) {
  // A fixed size counts only if both sides are positive; otherwise the banner spans the screen.
  if (placement.sizeDp.x > 0 && placement.sizeDp.y > 0) return placement.sizeDp;
  const float widthDp = static_cast<float>(engine::Screen::width()) / DpScale();
  // A width of 360 dp gives a height of 54; 320 would give 48 and is raised to 50, and 800 would
  // give 120 and is held at 90.
  return {widthDp, std::clamp(widthDp * 0.15f, kAdaptiveMinDp, kAdaptiveMaxDp)};
}

Vec2 BannerPositionDp(const engine::BannerPlacement& placement) {
  // A custom position is taken as it is, without the safe area inset.
  if (placement.anchor == engine::BannerPlacement::Anchor::Custom) return placement.positionDp;
  // The top banner sits below the status bar and any sensor housing.
  const engine::Rect safe = engine::Screen::safeArea();
  // The safe area is measured from the bottom, so the inset is what remains above its top edge. On
  // a screen 2400 pixels high with a safe area from 0 to 2280 it is 120 pixels, or 40 dp at a
  // scale of 3.
  const float topInsetPx = static_cast<float>(engine::Screen::height()) - (safe.y + safe.height);
  return {0, std::max(0.0f, topInsetPx) / DpScale()};
}

bool IsRectangle(const engine::BannerPlacement& placement) {
  const Vec2 size = BannerSizeDp(placement);
  // 300 x 250 is a rectangle, as 250 exceeds 150; 320 x 50 is a strip.
  return size.y > size.x * 0.5f;
}

// Where the picture sits inside a banner of `size` canvas units: a thumbnail on the left of a
// strip, the upper part of a rectangle.
engine::Rect PictureRect(Vec2 size, bool rectangle) {
  // A 320 x 50 strip has an inset of 3 and a picture of 66 x 44. A 300 x 250 rectangle has an
  // inset of 12.5 and a picture of 275 x 132.5 starting at a height of 105, which leaves 12.5
  // above it.
  const float inset = std::max(3.0f, size.y * 0.05f);
  if (rectangle) return {inset, size.y * 0.42f, size.x - 2 * inset, size.y * 0.58f - inset};
  const float h = size.y - 2 * inset;
  return {inset, inset, h * 1.5f, h};
}

// Places an element by its bottom-left corner. Anchor and pivot both sit at that corner, so the
// anchored position is simply the rect's x and y; it is set after the pivot, on which its meaning
// depends.
engine::RectTransform* Pinned(GameObject* parent, const std::string& name, engine::Rect rectFromBottomLeft) {
  engine::RectTransform* rt = UiFactory::CreateElement(parent, name, {{0, 0}, {}, {rectFromBottomLeft.width, rectFromBottomLeft.height}});
  rt->pivot = {0, 0};
  rt->SetAnchoredPosition({rectFromBottomLeft.x, rectFromBottomLeft.y});
  return rt;
}

engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text, engine::Rect rect,
                    float fontSize, bool bold, engine::TextAlign align) {
  engine::RectTransform* rt = Pinned(parent, name, rect);
  auto* label = rt->gameObject().AddComponent<engine::Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->bold = bold;
  label->alignment = align;
  label->color = UiStyle::kText;
  // Lets a tap on the text reach the button or page beneath it.
  label->raycastTarget = false;
  label->wordWrap = true;
  return label;
}

engine::Image* Badge(GameObject* parent, engine::Rect rect, float fontSize) {
  engine::RectTransform* rt = Pinned(parent, "AdBadge", rect);
  auto* badge = rt->gameObject().AddComponent<engine::Image>();
  badge->color = kBadge;
  badge->cornerRadius = rect.height / 3;
  badge->raycastTarget = false;
  // The label is a child of the badge, so its rect starts at 0, 0 and not at the badge's own
  // position.
  Label(&rt->gameObject(), "Text", "Ad", {0, 0, rect.width, rect.height}, fontSize, true,
        engine::TextAlign::MiddleCenter);
  return badge;
}

}  // namespace

// Finds the overlay by its object name, so that name must stay the same here and at creation or
// each call would build another canvas. The persistent scene keeps the overlay when the game
// changes scenes.
HouseAdOverlay& HouseAdOverlay::Get() {
  if (GameObject* existing = GameObject::Find("HouseAdOverlay")) {
    if (auto* overlay = existing->GetComponent<HouseAdOverlay>()) return *overlay;
  }
  // A bare canvas: each scene brings its own event system, which reaches this canvas as well.
  GameObject* root = engine::Engine::Current().scenes().persistent().CreateGameObject("HouseAdOverlay");
  root->AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
  return *root->AddComponent<HouseAdOverlay>();
}

Vec2 HouseAdOverlay::FullScreenPictureSize() {
  const float scale = CanvasScale();
  // Rounded because the decoder is given whole pixels by a cast, which would cut 479.9 to 479.
  return {std::round(kPictureSize.x * scale), std::round(kPictureSize.y * scale)};
}

engine::Rect HouseAdOverlay::BannerScreenRect(const engine::BannerPlacement& placement) {
  const float d = DpScale();
  const Vec2 size = BannerSizeDp(placement);
  const Vec2 position = BannerPositionDp(placement);
  const float screenHeight = static_cast<float>(engine::Screen::height());
  // The y axis is turned over here. At a scale of 3 on a screen 2400 pixels high, a banner 54 dp
  // high at 40 dp from the top gets y = 2400 - 94 * 3 = 2118, and its top edge is at 2280.
  return {position.x * d, screenHeight - (position.y + size.y) * d, size.x * d, size.y * d};
}

Vec2 HouseAdOverlay::BannerPictureSize(const engine::BannerPlacement& placement) {
  const engine::Rect screen = BannerScreenRect(placement);
  // Same layout as in CreateBanner but in screen pixels, so the picture is decoded close to the
  // size it is drawn at.
  const engine::Rect picture = PictureRect({screen.width, screen.height}, IsRectangle(placement));
  // At least one pixel each way, so a tiny banner does not ask for an empty picture.
  return {std::max(1.0f, std::round(picture.width)), std::max(1.0f, std::round(picture.height))};
}

void HouseAdOverlay::OpenTarget(const std::string& target) {
  // The target is empty when the server sent none; a tap then does nothing.
  if (!target.empty()) engine::Application::OpenURL(target);
}

GameObject* HouseAdOverlay::CreateBanner(const engine::BannerPlacement& placement, const HouseAdCreative& creative) {
  const float toCanvas = 1.0f / CanvasScale();
  const engine::Rect screen = BannerScreenRect(placement);
  // From here on sizes are in canvas units, and the text and badge sizes below are fractions of
  // them, so the card keeps its look at different resolutions.
  const Vec2 size{screen.width * toCanvas, screen.height * toCanvas};
  const bool rectangle = IsRectangle(placement);

  engine::RectTransform* rt = Pinned(&gameObject(), rectangle ? "HouseRectangleBanner" : "HouseBanner",
                                     {screen.x * toCanvas, screen.y * toCanvas, size.x, size.y});
  GameObject* view = &rt->gameObject();
  auto* card = view->AddComponent<engine::Image>();
  card->color = UiStyle::kPanel;
  card->cornerRadius = rectangle ? 18 : 6;
  card->borderColor = UiStyle::kFieldBorder;
  card->borderWidth = 2;
  auto* button = view->AddComponent<engine::Button>();
  // The address is copied, because the creative is only borrowed for this call and the button
  // lives longer.
  button->onClick.AddListener([target = creative.target] { OpenTarget(target); });

  const engine::Rect picture = PictureRect(size, rectangle);
  auto* image = Pinned(view, "Picture", picture)->gameObject().AddComponent<engine::Image>();
  image->raster = creative.picture;
  image->raycastTarget = false;

  if (rectangle) {
    const float pad = picture.x * 2;
    // Heights count from the bottom: the body takes 4% to 26%, the title 27% to 40%, and the
    // picture begins at 42%.
    Label(view, "Title", creative.title, {pad, size.y * 0.27f, size.x - 2 * pad, size.y * 0.13f}, size.y * 0.075f,
          true, engine::TextAlign::MiddleLeft);
    Label(view, "Body", creative.text, {pad, size.y * 0.04f, size.x - 2 * pad, size.y * 0.22f}, size.y * 0.045f,
          false, engine::TextAlign::UpperLeft);
    // Lies on the picture, 8 units in from its top-left corner.
    Badge(view, {picture.x + 8, picture.y + picture.height - 8 - size.y * 0.08f, size.y * 0.14f, size.y * 0.08f},
          size.y * 0.05f);
  } else {
    // For a 320 x 50 strip the picture ends at 69, the text starts at 79 and is 226 wide, which
    // leaves 15 free on the right.
    const float left = picture.x + picture.width + size.y * 0.2f;
    const float width = size.x - left - size.y * 0.3f;
    Label(view, "Title", creative.title, {left, size.y * 0.5f, width, size.y * 0.42f}, size.y * 0.32f, true,
          engine::TextAlign::MiddleLeft);
    Label(view, "Body", creative.text, {left, size.y * 0.06f, width, size.y * 0.44f}, size.y * 0.17f, false,
          engine::TextAlign::MiddleLeft);
    Badge(view, {size.x - size.y * 0.62f, size.y * 0.62f, size.y * 0.5f, size.y * 0.3f}, size.y * 0.2f);
  }
  // Stays hidden until the caller activates it, so a banner can be built before it is wanted on
  // screen.
  view->SetActive(false);
  return view;
}

// The returned page removes itself when the player closes it, and onClose then gets true only for
// a rewarded ad that ran its full length.
GameObject* HouseAdOverlay::CreateFullScreen(engine::FullScreenAdFormat format, const HouseAdCreative& creative,
                                            std::function<void(bool earned)> onClose) {
  engine::RectTransform* rootRect = UiFactory::CreateStretched(&gameObject(), kFullScreenName);
  GameObject* root = &rootRect->gameObject();
  // An opaque page, as a phone's full-screen ads are: it keeps every touch away from the game,
  // and nothing under it has to be drawn while it is up.
  auto* page = root->AddComponent<engine::Image>();
  page->color = UiStyle::kPanel;
  auto* view = root->AddComponent<HouseAdFullScreenView>();
  view->format = format;
  view->videoSeconds = creative.seconds;
  // Only an interstitial makes the player wait. A rewarded ad can be closed at once, at the price
  // of the reward.
  view->closeDelay = format == engine::FullScreenAdFormat::Interstitial ? kInterstitialCloseDelay : 0.0f;
  view->onClose = std::move(onClose);

  const bool rewarded = format == engine::FullScreenAdFormat::Rewarded;
  // The page covers the whole screen; what the player reads and taps keeps clear of a notch and
  // a home indicator.
  GameObject* safe = &engine::SafeArea::CreateNode(root)->gameObject();
  // The content column, centred on the page.
  GameObject* cardObject = &UiFactory::CreateElement(safe, "Card", {{0.5f, 0.5f}, {0, -20}, kCardSize})->gameObject();
  const float inset = (kCardSize.x - kPictureSize.x) / 2;
  // The picture hangs from the top of the card with the same margin above it as at its sides.
  const engine::Rect pictureRect{inset, kCardSize.y - inset - kPictureSize.y, kPictureSize.x, kPictureSize.y};
  auto* pictureRt = Pinned(cardObject, "Picture", pictureRect);
  pictureRt->pivot = {0.5f, 0.5f};  // it breathes about its centre
  // Half the size is added so that the picture stays where Pinned put it, now that its position
  // refers to its centre.
  pictureRt->SetAnchoredPosition({pictureRect.x + pictureRect.width / 2, pictureRect.y + pictureRect.height / 2});
  auto* picture = pictureRt->gameObject().AddComponent<engine::Image>();
  picture->raster = creative.picture;
  picture->raycastTarget = false;
  // The motion repeats without end on real time, the clock the countdown uses, so the two keep
  // going together if game time stands still.
  if (rewarded) {
    // The "video": the picture breathes while the countdown runs.
    engine::Tween::Scale(pictureRt->transform(), 1.04f, 1.2f).SetLoops(-1, engine::LoopType::Yoyo)
        .SetEase(engine::Ease::InOutSine).SetRealTime();
  }
  Badge(cardObject, {pictureRect.x + 14, pictureRect.y + pictureRect.height - 58, 74, 44}, 28);

  const float textWidth = kCardSize.x - 2 * UiStyle::kPadding;
  // Top edge of the text, 40 units below the picture; the progress bar pushes it down by a further
  // 16.
  float y = pictureRect.y - 40;
  if (rewarded) {
    Pinned(cardObject, "ProgressTrack", {inset, pictureRect.y - 22, kPictureSize.x, 12})
        ->gameObject().AddComponent<engine::Image>()->color = UiStyle::kTrack;
    // Starts with no width. Its pivot is on the left edge, so it grows to the right as the view
    // sets sizeDelta.x, up to the width of the track.
    auto* fill = Pinned(cardObject, "ProgressFill", {inset, pictureRect.y - 22, 0, 12})
                     ->gameObject().AddComponent<engine::Image>();
    fill->color = UiStyle::kPositive;
    view->progressFill = fill;
    view->progressWidth = kPictureSize.x;
    y -= 16;
  }
  // A title has room for two lines and the body below it for four; a longer text shrinks rather
  // than running into its neighbour.
  Label(cardObject, "Title", creative.title, {UiStyle::kPadding, y - 100, textWidth, 100}, 46, true,
        engine::TextAlign::MiddleCenter)->shrinkToFit = true;
  // The title fills the 100 units below y; the body starts 10 units under it and is 150 high.
  engine::Text* body = Label(cardObject, "Body", creative.text, {UiStyle::kPadding, y - 260, textWidth, 150}, 28,
                             false, engine::TextAlign::UpperCenter);
  body->color = UiStyle::kTextMuted;
  body->shrinkToFit = true;

  engine::Button* more = UiFactory::CreateButton(cardObject, "HouseAdLearnMore", "Learn more",
                                                 {{0.5f, 0}, {0, 150}, {420, 104}}, UiStyle::kPrimary);
  // Opening the target leaves the page up, and a countdown goes on meanwhile.
  more->onClick.AddListener([target = creative.target] { OpenTarget(target); });

  if (rewarded) {
    // Filled with the full length at once, so the label is right before the first Update.
    engine::Text* countdown = Label(cardObject, "Countdown", HouseAdFullScreenView::CountdownText(creative.seconds),
                                    {0, 40, kCardSize.x, 50}, 32, true, engine::TextAlign::MiddleCenter);
    countdown->color = UiStyle::kSecondary;
    view->countdownText = countdown;
  }

  const bool appOpen = format == engine::FullScreenAdFormat::AppOpen;
  // The app-open button stands at the bottom of the safe area, outside the card; the other formats
  // have a small cross in the card's top-right corner.
  engine::Button* close = appOpen
      ? UiFactory::CreateButton(safe, kCloseButtonName, "Continue to app", {{0.5f, 0}, {0, 110}, {460, 100}},
                                UiStyle::kSecondary)
      : UiFactory::CreateButton(cardObject, kCloseButtonName, "×", {{1, 1}, {-8, -8}, {84, 84}}, UiStyle::kText);
  // Half of the button's 84 units, which makes it a circle.
  if (!appOpen) close->image()->cornerRadius = 42;
  // The click handler holds a Ref instead of a bare pointer, so a click that comes after the view
  // is gone finds null and does nothing.
  engine::Ref<HouseAdFullScreenView> viewRef(view);
  close->onClick.AddListener([viewRef] {
    if (auto* live = viewRef.get()) live->Close();
  });
  view->closeButton = &close->gameObject();
  // Sets the state that Start will set again, so a delayed button is not seen before Start has
  // run.
  close->gameObject().SetActive(view->closeDelay <= 0);
  return root;
}

}  // namespace platform
