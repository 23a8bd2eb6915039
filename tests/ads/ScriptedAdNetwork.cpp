/*
 * Holds the game's ad requests until a test answers them. A full-screen request is entered twice:
 * in pending, from which its answer removes it, and in asked, which keeps it for counting.
 * Callbacks are posted to the main-thread queue and not called directly, so the game sees a result
 * only when that queue runs. A banner's own flags, by contrast, change at once.
 */
#include "ads/ScriptedAdNetwork.h"

#include <algorithm>

#include "engine/time/MainThreadQueue.h"

using engine::FullScreenAdFormat;
using engine::MainThreadQueue;

std::shared_ptr<engine::BannerAd> ScriptedAdNetwork::CreateBanner(const std::string&,
                                                                  const engine::BannerPlacement& placement) {
  auto banner = std::make_shared<Banner>();
  banner->placement = placement;
  // The list shares ownership, so a test can still inspect a banner that the game has destroyed or
  // let go.
  banners.push_back(banner);
  return banner;
}

void ScriptedAdNetwork::LoadFullScreen(FullScreenAdFormat format, const std::string&, LoadDone done) {
  asked.push_back(format);
  pending.push_back({format, std::move(done)});
}

void ScriptedAdNetwork::CompleteInitialization() {
  if (initializations.empty()) return;
  // The callback is moved out before the erase, which would otherwise destroy it.
  auto done = std::move(initializations.front());
  initializations.erase(initializations.begin());
  MainThreadQueue::Instance().Post(std::move(done));
}

// Searches from the front, so the oldest request of the format is answered first; returns null if
// none is pending.
std::shared_ptr<ScriptedAdNetwork::Ad> ScriptedAdNetwork::Succeed(FullScreenAdFormat format) {
  auto it = std::find_if(pending.begin(), pending.end(), [format](const Load& l) { return l.format == format; });
  if (it == pending.end()) return nullptr;
  auto ad = std::make_shared<Ad>();
  ad->format = format;
  // The lambda shares the ad, keeping it alive until the game's callback has received it.
  MainThreadQueue::Instance().Post([done = std::move(it->done), ad] { done(ad, ""); });
  pending.erase(it);
  return ad;
}

void ScriptedAdNetwork::Fail(FullScreenAdFormat format, const std::string& error) {
  auto it = std::find_if(pending.begin(), pending.end(), [format](const Load& l) { return l.format == format; });
  if (it == pending.end()) return;
  // A null ad with an error text marks the failure.
  MainThreadQueue::Instance().Post([done = std::move(it->done), error] { done(nullptr, error); });
  pending.erase(it);
}

void ScriptedAdNetwork::FinishBanner(Banner& banner, bool ok) {
  if (ok) {
    banner.loaded = true;
    // A banner hidden before its load finished stays hidden until Show is called.
    banner.visible = !banner.hiddenBeforeLoad && !banner.destroyed;
  }
  // Copied handlers let the queued call run without touching the banner.
  auto onLoaded = banner.onLoaded;
  auto onFailed = banner.onFailedToLoad;
  MainThreadQueue::Instance().Post([ok, onLoaded, onFailed] {
    if (ok && onLoaded) onLoaded();
    if (!ok && onFailed) onFailed("no fill");
  });
}

void ScriptedAdNetwork::Open(Ad& ad) {
  auto opened = ad.onOpened;
  MainThreadQueue::Instance().Post([opened] {
    if (opened) opened();
  });
}

void ScriptedAdNetwork::Close(Ad& ad, bool watchedToTheEnd) {
  // An early close leaves this empty, so only the closed handler runs. After a full watch the
  // reward comes before the close.
  auto earned = watchedToTheEnd ? ad.earned : std::function<void()>{};
  auto closed = ad.onClosed;
  MainThreadQueue::Instance().Post([earned, closed] {
    if (earned) earned();
    if (closed) closed();
  });
}

int ScriptedAdNetwork::PendingLoads(FullScreenAdFormat format) const {
  return static_cast<int>(std::count_if(pending.begin(), pending.end(), [format](const Load& l) { return l.format == format; }));
}

int ScriptedAdNetwork::LoadsAsked(FullScreenAdFormat format) const {
  return static_cast<int>(std::count(asked.begin(), asked.end(), format));
}

ScriptedAdNetwork::Banner* ScriptedAdNetwork::TopBanner() const {
  // Newest first; destroyed banners are still found.
  for (auto it = banners.rbegin(); it != banners.rend(); ++it) {
    if ((*it)->placement.anchor == engine::BannerPlacement::Anchor::Top) return it->get();
  }
  return nullptr;
}

ScriptedAdNetwork::Banner* ScriptedAdNetwork::RectangleBanner() const {
  for (auto it = banners.rbegin(); it != banners.rend(); ++it) {
    if ((*it)->placement.anchor == engine::BannerPlacement::Anchor::Custom) return it->get();
  }
  return nullptr;
}

int ScriptedAdNetwork::RectangleBannersMade() const {
  return static_cast<int>(std::count_if(banners.begin(), banners.end(), [](const auto& b) {
    return b->placement.anchor == engine::BannerPlacement::Anchor::Custom;
  }));
}
