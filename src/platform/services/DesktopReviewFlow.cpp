/*
 * Asks for a rating in two steps: a request hands out a ticket, and a launch spends it to build a
 * card with two buttons. Both buttons end in the same closing step, which removes the card and
 * reports done with an empty error. The answer does not say which button was chosen.
 */
#include "platform/services/DesktopReviewFlow.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

namespace platform {
namespace {

constexpr int kCardSortingOrder = 900;
constexpr engine::Vec2 kCardSize{600, 330};
constexpr engine::Vec2 kButtonSize{240, 96};
constexpr float kButtonY = -95;
// Buttons 240 wide, centred 135 either side of the middle, cover 15 to 255 on each side and leave
// a gap of 30.
constexpr float kButtonX = 135;

struct CardTexts {
  const char* question;
  const char* rate;
  const char* later;
};

CardTexts TextsFor(bool japanese) {
  if (japanese) return {"クリッタースタックを\n気に入っていただけましたか？", "評価する", "あとで"};
  return {"Enjoying Critter Stack?\nPlease rate it in the store.", "Rate", "Later"};
}

}  // namespace

void DesktopReviewFlow::RequestReview(RequestDone done) {
  auto ticket = std::make_shared<Ticket>(Ticket{"review-" + std::to_string(++issued_)});
  // The answer comes later, as a store's would.
  engine::MainThreadQueue::Instance().Post([ticket, done = std::move(done)] {
    if (done) done(ticket, "");
  });
}

void DesktopReviewFlow::LaunchReview(std::shared_ptr<Ticket> ticket, LaunchDone done) {
  // A spent ticket has an empty id, so launching with it again ends here.
  if (!ticket || ticket->id.empty()) {
    if (done) done("no review ticket");
    return;
  }
  // Spent before the check for an open card, so a launch turned away there needs a new ticket too.
  ticket->id.clear();  // a ticket opens one card
  if (engine::GameObject::Find(kCardName)) {
    if (done) done("a review card is already open");
    return;
  }
  const CardTexts texts = TextsFor(engine::Device::Current().IsJapanese());
  engine::GameObject* canvas = engine::UiFactory::CreateCanvas(engine::SceneManager::ActiveScene(), kCardName,
                                                               kCardSortingOrder);
  engine::UiFactory::CreateBackdrop(canvas);
  engine::Image* card = engine::UiFactory::CreatePanel(canvas, "ReviewCardPanel", {{0.5f, 0.5f}, {0, 0}, kCardSize});
  engine::GameObject* panel = &card->gameObject();
  engine::UiFactory::CreateText(panel, "ReviewQuestion", texts.question, {{0.5f, 0.5f}, {0, 60}, {560, 150}});

  // Shared by both buttons' handlers, so whichever runs first empties it for the other.
  auto finish = std::make_shared<LaunchDone>(std::move(done));
  engine::Ref<engine::GameObject> cardRef(canvas);
  auto close = [cardRef, finish] {
    if (cardRef) engine::GameObject::Destroy(cardRef.get());
    // The callback is emptied before it runs, so a second click cannot report twice.
    if (*finish) std::exchange(*finish, {})("");
  };
  engine::Button* rate = engine::UiFactory::CreateButton(panel, kRateButtonName, texts.rate,
                                                         {{0.5f, 0.5f}, {kButtonX, kButtonY}, kButtonSize});
  engine::Button* later = engine::UiFactory::CreateButton(panel, kLaterButtonName, texts.later,
                                                          {{0.5f, 0.5f}, {-kButtonX, kButtonY}, kButtonSize},
                                                          engine::UiStyle::kSecondary);
  // A copy, so that the click handler does not depend on this object still being alive.
  const std::string url = storePageUrl_;
  rate->onClick.AddListener([close, url] {
    // Without a store page the button just closes the card and still reports done.
    if (!url.empty()) engine::Application::OpenURL(url);
    close();
  });
  later->onClick.AddListener(close);
}

}  // namespace platform
