/*
 * Shows one creative at most once and hands the game's handlers to the main thread queue instead
 * of calling them directly. Show builds the view, the overlay's close callback leads to Closed,
 * and Closed posts the reward and the close. A shared_ptr must own the object, because Show and
 * Closed both get their pointers to it from enable_shared_from_this.
 */
#include "platform/services/HouseFullScreenAd.h"

#include "engine/core/Engine.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/time/Time.h"
#include "platform/services/HouseAdOverlay.h"

namespace platform {

HouseFullScreenAd::HouseFullScreenAd(engine::FullScreenAdFormat format, std::shared_ptr<HouseAdCreative> creative,
                                     double lifetimeSeconds)
    : format_(format),
      creative_(std::move(creative)),
      loadedAt_(engine::Time::realtimeSinceStartup()),
      lifetime_(lifetimeSeconds) {}

HouseFullScreenAd::~HouseFullScreenAd() {
  if (engine::Engine::HasCurrent()) {
    if (engine::GameObject* view = view_.get()) engine::GameObject::Destroy(view);
  }
}

bool HouseFullScreenAd::CanShow() const {
  // Age counts from construction and the limit is exclusive: with a lifetime of 3600, an ad 3599
  // seconds old can show and one 3600 seconds old cannot.
  return !shown_ && !destroyed_ && engine::Time::realtimeSinceStartup() - loadedAt_ < lifetime_;
}

void HouseFullScreenAd::Show(std::function<void()> onEarnedReward) {
  std::weak_ptr<HouseFullScreenAd> weak = weak_from_this();
  if (!CanShow()) {
    engine::MainThreadQueue::Instance().Post([weak] {
      auto self = weak.lock();
      if (self && self->onFailedToShow) self->onFailedToShow("the ad was shown already or has expired");
    });
    return;
  }
  shown_ = true;
  onEarned_ = std::move(onEarnedReward);
  // The view's callback holds the ad weakly, so an open view does not keep it alive.
  view_ = HouseAdOverlay::Get().CreateFullScreen(format_, *creative_, [weak](bool earned) {
    if (auto self = weak.lock()) self->Closed(earned);
  });
  engine::MainThreadQueue::Instance().Post([weak] {
    auto self = weak.lock();
    if (self && !self->destroyed_ && self->onOpened) self->onOpened();
  });
}

void HouseFullScreenAd::Closed(bool earned) {
  view_ = nullptr;
  // The player closed it: the game hears of the reward first, then of the close. The handlers
  // may drop the ad, so it is kept alive until both have run.
  auto self = shared_from_this();
  engine::MainThreadQueue::Instance().Post([self, earned] {
    // A Destroy that comes before this task runs drops both the reward and the close.
    if (self->destroyed_) return;
    if (earned && self->onEarned_) self->onEarned_();
    if (self->onClosed) self->onClosed();
  });
}

void HouseFullScreenAd::Destroy() {
  destroyed_ = true;
  if (engine::Engine::HasCurrent()) {
    if (engine::GameObject* view = view_.get()) engine::GameObject::Destroy(view);
  }
  view_ = nullptr;
}

}  // namespace platform
