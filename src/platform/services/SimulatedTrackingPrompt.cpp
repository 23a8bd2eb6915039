/*
 * Asks the player for tracking permission and remembers the answer in the settings store. Status
 * reads the stored answer; Request either passes it on directly or has Build draw the card, whose
 * buttons lead to Answered. The canvas name doubles as the mark that a prompt is open, so no flag
 * is kept for it.
 */
#include "platform/services/SimulatedTrackingPrompt.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiStyle.h"

using engine::Color;
using engine::TrackingStatus;
using engine::UiFactory;
using engine::UiStyle;
using engine::Vec2;

namespace platform {
namespace {

// Answers are found again by this key; with another one, players who had already answered would be
// asked anew.
constexpr const char* kStatusKey = "trackingAuthorizationStatus";
constexpr Vec2 kCardSize{560, 430};
constexpr Vec2 kButtonSize{560, 84};
constexpr Color kCardColour{0.96f, 0.96f, 0.97f, 0.98f};
constexpr Color kLinkBlue{0.0f, 0.48f, 1.0f, 1};
constexpr Color kRule{0.78f, 0.78f, 0.80f, 1};

struct Texts {
  const char* title;
  const char* body;
  const char* deny;
  const char* allow;
};

Texts TextsForDevice() {
  if (engine::Device::Current().IsJapanese()) {
    return {"“Critter Stack”によるトラッキングを許可しますか？",
            "他社のアプリやウェブサイトをまたいだ\nあなたのアクティビティの追跡に使われます。", "トラッキングしないよう依頼",
            "許可"};
  }
  return {"Allow “Critter Stack” to track your activity?",
          "Your activity across other companies'\napps and websites would be used.", "Ask App Not to Track", "Allow"};
}

}  // namespace

bool SimulatedTrackingPrompt::DeviceHasPrompt() {
  return engine::Device::Current().platform() == engine::RuntimePlatform::IPhonePlayer;
}

TrackingStatus SimulatedTrackingPrompt::Status() const {
  // Decided before the store is read, so a stored denial has no effect on a device without the
  // prompt.
  if (!DeviceHasPrompt()) return TrackingStatus::Authorized;
  const int stored = engine::SettingsStore::Instance().GetInt(kStatusKey, 0);
  if (stored == static_cast<int>(TrackingStatus::Denied)) return TrackingStatus::Denied;
  if (stored == static_cast<int>(TrackingStatus::Authorized)) return TrackingStatus::Authorized;
  // Only the two final answers are taken from the store; another number counts as not asked yet.
  return TrackingStatus::NotDetermined;
}

void SimulatedTrackingPrompt::Request(Answer onAnswer) {
  const TrackingStatus status = Status();
  if (status != TrackingStatus::NotDetermined) {
    if (onAnswer) onAnswer(status);
    return;
  }
  // A Request made while the card is up is dropped together with its onAnswer.
  if (engine::GameObject::Find(kCanvasName)) return;  // already on screen
  Build(std::move(onAnswer));
}

void SimulatedTrackingPrompt::Answered(engine::GameObject* canvas, TrackingStatus status, const Answer& onAnswer) {
  // Stored before onAnswer runs, so a handler that calls Status() already sees the new answer.
  engine::SettingsStore::Instance().SetInt(kStatusKey, static_cast<int>(status));
  engine::SettingsStore::Instance().Save();
  engine::GameObject::Destroy(canvas);
  if (onAnswer) onAnswer(status);
}

void SimulatedTrackingPrompt::Build(Answer onAnswer) {
  const Texts texts = TextsForDevice();
  engine::GameObject* canvas = UiFactory::CreateCanvas(engine::SceneManager::ActiveScene(), kCanvasName, kSortingOrder);
  // Dims the game and takes every touch while the prompt is up.
  UiFactory::CreateImage(canvas, "Dim", {{0.5f, 0.5f}, {0, 0}, {4000, 4000}}, UiStyle::kBackdrop);
  engine::Image* card = UiFactory::CreateImage(canvas, "TrackingPrompt", {{0.5f, 0.5f}, {0, 0}, kCardSize}, kCardColour, 28);
  engine::GameObject* root = &card->gameObject();

  engine::Text* title = UiFactory::CreateText(root, "Title", texts.title, {{0.5f, 1}, {0, -70}, {520, 90}}, 30);
  title->bold = true;
  title->color = Color{0.05f, 0.05f, 0.06f, 1};
  engine::Text* body = UiFactory::CreateText(root, "Body", texts.body, {{0.5f, 1}, {0, -165}, {520, 100}}, 24);
  body->color = Color{0.15f, 0.15f, 0.17f, 1};
  // The question takes two lines in English; neither text may leave the card.
  for (engine::Text* text : {title, body}) {
    text->wordWrap = true;
    text->shrinkToFit = true;
  }

  // Capturing by reference works because choice is called only inside Build; the click listener
  // outlives Build and therefore copies what it needs.
  auto choice = [&](const std::string& name, const char* label, float y, TrackingStatus status) {
    // The rule straddles the button's top edge, so as a raycast target it could take touches meant
    // for a button.
    UiFactory::CreateImage(root, name + "Rule", {{0.5f, 0}, {0, y + kButtonSize.y / 2}, {kCardSize.x, 2}}, kRule)
        ->raycastTarget = false;
    engine::Button* button = UiFactory::CreateButton(root, name, label, {{0.5f, 0}, {0, y}, kButtonSize},
                                                     Color{1, 1, 1, 0});
    // The caption is looked up by its object name; if it is not found, the button keeps the
    // factory's text style.
    if (engine::GameObject* caption = button->gameObject().FindChild("Text")) {
      if (auto* text = caption->GetComponent<engine::Text>()) {
        text->color = kLinkBlue;
        text->fontSize = 30;
      }
    }
    // The Ref lets the listener notice a canvas that has been destroyed, which a raw pointer could
    // not.
    const engine::Ref<engine::GameObject> prompt(canvas);
    button->onClick.AddListener([prompt, status, onAnswer] {
      // A second tap in the same frame finds the prompt already answered.
      if (!prompt || !prompt->activeSelf()) return;
      // This is what the test above reads. It comes before Answered, so a click raised from within
      // the handler cannot answer twice.
      prompt->SetActive(false);
      Answered(prompt.get(), status, onAnswer);
    });
  };
  // Heights are button centres above the card's bottom edge: 42 covers 0 to 84 and 126 covers 84
  // to 168, so the two buttons meet without a gap.
  choice("AskNotToTrackButton", texts.deny, 126, TrackingStatus::Denied);
  choice("AllowButton", texts.allow, 42, TrackingStatus::Authorized);
}

}  // namespace platform
