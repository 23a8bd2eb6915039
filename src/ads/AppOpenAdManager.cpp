/*
 * Holds one app-open ad with its load time and shows it on request unless a rule forbids it.
 * ShowAdIfAvailable asks the other two ad directors first, then checks the ad's age, and last
 * whether an ad is already up or the app was away only briefly. The network's callbacks keep
 * isShowingAd current, and both a dismissal and a failure to show request the next ad.
 */
#include "ads/AppOpenAdManager.h"

#include "ads/AdmobDirector2.h"
#include "ads/AdmobRewardDirector.h"
#include "engine/core/GameObject.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/BuildConfig.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"

engine::Ref<AppOpenAdManager> AppOpenAdManager::mInstance;

namespace {

double Now() { return engine::Time::realtimeSinceStartup(); }

}  // namespace

AppOpenAdManager* AppOpenAdManager::Instance() {
  if (auto* live = mInstance.get(); live && live->alive()) return live;
  engine::GameObject* object = engine::GameObject::Create("AppOpenAdManager");
  engine::GameObject::DontDestroyOnLoad(object);
  return object->AddComponent<AppOpenAdManager>();
}

void AppOpenAdManager::Awake() {
  if (auto* live = mInstance.get(); live && live != this && live->alive()) {
    engine::GameObject::Destroy(this);
    return;
  }
  mInstance = this;
}

void AppOpenAdManager::OnDestroy() {
  if (appOpenAd) appOpenAd->Destroy();
  appOpenAd.reset();
}

// Only the moment of leaving is noted; isBackInShortTime measures from it when the ad is about to
// be shown.
void AppOpenAdManager::OnApplicationPause(bool paused) {
  if (paused) inBackGroundTime = Now();
}

// An ad loaded at 100 s is available until just before 14500 s, four hours later.
bool AppOpenAdManager::IsAdAvailable() const { return appOpenAd && Now() - loadTime < kAvailableSeconds; }

// Left at 100 s, a return at 109 s is short and one at 110 s is not. Before the first pause the
// stored time is so far back that the answer is false.
bool AppOpenAdManager::isBackInShortTime() const { return Now() - inBackGroundTime < kShortBackgroundSeconds; }

// The ad in hand is given up before the request, so none is available until the answer comes.
void AppOpenAdManager::LoadAd() {
  if (appOpenAd) {
    appOpenAd->Destroy();
    appOpenAd.reset();
  }
  engine::Ref<AppOpenAdManager> self(this);
  engine::AdNetwork::Current().LoadFullScreen(
      engine::FullScreenAdFormat::AppOpen, engine::BuildConfig::Instance().GetString("appOpenAdUnitId"),
      [self](std::shared_ptr<engine::FullScreenAd> ad, const std::string& error) {
        AppOpenAdManager* manager = self.get();
        // Two cases end here: an ad that arrives after the manager is gone is freed, and a missing
        // ad is logged.
        if (!manager || !ad) {
          if (ad) ad->Destroy();
          else engine::Log::Error("app open ad failed to load an ad with error : " + error);
          return;
        }
        // Nothing stops two loads from overlapping; the one that finishes last is kept.
        if (manager->appOpenAd) manager->appOpenAd->Destroy();
        manager->appOpenAd = ad;
        manager->loadTime = Now();
        ad->onClosed = [self] {
          if (auto* live = self.get()) live->HandleAdDidDismissFullScreenContent();
        };
        ad->onFailedToShow = [self](const std::string& reason) {
          if (auto* live = self.get()) live->HandleAdFailedToPresentFullScreenContent(reason);
        };
        ad->onOpened = [self] {
          if (auto* live = self.get()) live->HandleAdDidPresentFullScreenContent();
        };
      });
}

void AppOpenAdManager::ShowAdIfAvailable() {
  // The flags stay set for a moment after those ads close, so returning from one of them does not
  // bring up this ad.
  if (AdmobRewardDirector::Instance()->showingReward) return;
  if (AdmobDirector2::Instance()->showingInterstitial) return;
  if (!IsAdAvailable()) {
    // Nothing is shown this time; the load serves a later call.
    LoadAd();
    return;
  }
  if (isShowingAd || isBackInShortTime()) return;
  appOpenAd->Show();
}

// Set when the ad has opened, not when Show is called, so an ad that never opens does not set it.
void AppOpenAdManager::HandleAdDidPresentFullScreenContent() { isShowingAd = true; }

void AppOpenAdManager::HandleAdDidDismissFullScreenContent() {
  appOpenAd.reset();
  isShowingAd = false;
  LoadAd();
}

void AppOpenAdManager::HandleAdFailedToPresentFullScreenContent(const std::string& error) {
  engine::Log::Warning("app open ad failed to show: " + error);
  appOpenAd.reset();
  LoadAd();
}
