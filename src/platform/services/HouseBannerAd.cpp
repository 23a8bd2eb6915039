/*
 * Fetches one creative from the network, has the overlay build an inactive view for it, and keeps
 * the wish to be seen apart from that view. Show and Hide may come before the fetch ends: they set
 * wanted_, and Apply carries it over to the view once there is a creative. Destroy is final, since
 * a later Load, Show or fetch result stops at destroyed_.
 */
#include "platform/services/HouseBannerAd.h"

#include "engine/core/Engine.h"
#include "platform/services/HouseAdNetwork.h"
#include "platform/services/HouseAdOverlay.h"

namespace platform {

HouseBannerAd::HouseBannerAd(HouseAdNetwork& network, std::shared_ptr<std::atomic<bool>> networkAlive,
                             engine::BannerPlacement placement)
    : network_(network), networkAlive_(std::move(networkAlive)), placement_(placement) {}

HouseBannerAd::~HouseBannerAd() {
  if (engine::Engine::HasCurrent()) {
    if (engine::GameObject* view = view_.get()) engine::GameObject::Destroy(view);
  }
}

void HouseBannerAd::Load() {
  // The shared flag is read before network_ is used, because a reference cannot tell whether the
  // network still exists.
  if (destroyed_ || !*networkAlive_) return;
  const std::string format = placement_.anchor == engine::BannerPlacement::Anchor::Custom ? "rectangle" : "banner";
  // The fetch may finish after this banner is gone. token_ dies with the banner, so the callback
  // must test the weak copy before it touches a member.
  std::weak_ptr<int> token = token_;
  network_.FetchCreative(format, HouseAdOverlay::BannerPictureSize(placement_),
                         [this, token](std::shared_ptr<HouseAdCreative> creative, const std::string& error) {
                           if (token.expired() || destroyed_) return;
                           if (!creative) {
                             if (onFailedToLoad) onFailedToLoad(error);
                             return;
                           }
                           Loaded(std::move(creative));
                         });
}

void HouseBannerAd::Loaded(std::shared_ptr<HouseAdCreative> creative) {
  // A repeated Load replaces the view; the old one goes first, or both would stay on the canvas.
  if (engine::GameObject* old = view_.get()) engine::GameObject::Destroy(old);
  creative_ = std::move(creative);
  view_ = HouseAdOverlay::Get().CreateBanner(placement_, *creative_);
  // CreateBanner returns an inactive view, so a wanted banner would stay hidden without this.
  Apply();
  if (onLoaded) onLoaded();
}

void HouseBannerAd::Apply() {
  if (destroyed_ || !creative_) return;
  // The overlay goes with its engine; a later engine gets the view back from the creative.
  if (!view_ && engine::Engine::HasCurrent()) view_ = HouseAdOverlay::Get().CreateBanner(placement_, *creative_);
  if (engine::GameObject* view = view_.get()) view->SetActive(wanted_);
}

void HouseBannerAd::Show() {
  wanted_ = true;
  Apply();
}

void HouseBannerAd::Hide() {
  wanted_ = false;
  if (engine::GameObject* view = view_.get()) view->SetActive(false);
}

void HouseBannerAd::Destroy() {
  destroyed_ = true;
  if (engine::GameObject* view = view_.get()) engine::GameObject::Destroy(view);
  view_ = nullptr;
  creative_.reset();
}

bool HouseBannerAd::visible() const {
  const engine::GameObject* view = view_.get();
  return view && view->activeSelf();
}

}  // namespace platform
