/*
 * Owns the top banner, the rectangle banner and the interstitial, and takes them through loading,
 * showing, hiding and expiry. AdmobSetUpFirst starts the network, and its completion makes the
 * first requests, including those of the rewarded and app-open directors. Network callbacks reach
 * the director through a Ref and the banners through a weak_ptr, and test them before use because
 * an answer can come late. Closing an interstitial starts timed coroutines that clear the flags
 * and bring the music back, while the next ad is already being requested.
 */
#include "ads/AdmobDirector2.h"

#include "scenes/SceneObjectNames.h"
#include "core/SettingsKeys.h"
#include "ads/AdmobRewardDirector.h"
#include "ads/AppOpenAdManager.h"
#include "core/KbCommonAction.h"
#include "core/MainSoundScript.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/device/Screen.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/BuildConfig.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "engine/time/Time.h"

using engine::RuntimePlatform;
using engine::SettingsStore;

engine::Ref<AdmobDirector2> AdmobDirector2::mInstance;

namespace {

std::string PlatformUnitId(const char* iosKey, const char* androidKey) {
  switch (engine::Device::Current().platform()) {
    case RuntimePlatform::IPhonePlayer: return engine::BuildConfig::Instance().GetString(iosKey);
    case RuntimePlatform::Android: return engine::BuildConfig::Instance().GetString(androidKey);
    default: return "";
  }
}

// Real time, so ads go on ageing while game time is paused or scaled.
double Now() { return engine::Time::realtimeSinceStartup(); }

// Looked up by name at each use rather than kept; callers skip the music step when the object or
// its component is missing.
MainSoundScript* Music() {
  engine::GameObject* object = engine::GameObject::Find(SceneObjectNames::MainSoundScript);
  return object ? object->GetComponent<MainSoundScript>() : nullptr;
}

}  // namespace

// Creates the object on first use, or again when the old one is no longer alive. mInstance is set
// by Awake, not here.
AdmobDirector2* AdmobDirector2::Instance() {
  if (auto* live = mInstance.get(); live && live->alive()) return live;
  engine::GameObject* object = engine::GameObject::Create("AdmobDirector2");
  engine::GameObject::DontDestroyOnLoad(object);
  return object->AddComponent<AdmobDirector2>();
}

void AdmobDirector2::Awake() {
  // A second live copy removes itself and leaves mInstance pointing at the first.
  if (auto* live = mInstance.get(); live && live != this && live->alive()) {
    engine::GameObject::Destroy(this);
    return;
  }
  mInstance = this;
  interstitlalLoadedTime = Now();
  // A rectangle view exists before its load ends, so RequestRectangleBanner may read this time
  // before any load has finished. Starting from now keeps that view from counting as stale.
  rectangleBannerLoadedTime = Now();
}

void AdmobDirector2::OnDestroy() {
  // The network's objects must not call back into a director that is gone.
  for (auto* banner : {&bannerView, &rectangleBannerView}) {
    if (*banner) (*banner)->Destroy();
    banner->reset();
  }
  if (interstitial) interstitial->Destroy();
  interstitial.reset();
}

void AdmobDirector2::HideBanners() {
  AdmobDirector2* director = Instance();
  director->HideBanner();
  director->HideRectangleBanner();
}

void AdmobDirector2::AdmobSetUpFirst() {
  // The flag is set on completion, so from then on a call returns here and the first requests are
  // not repeated.
  if (KbCommonAction::Instance()->isInitializeAdmob) return;
  engine::Ref<AdmobDirector2> self(this);
  engine::AdNetwork::Current().Initialize([self] {
    if (auto* director = self.get()) director->OnInitializationComplete();
  });
}

void AdmobDirector2::OnInitializationComplete() {
  KbCommonAction::Instance()->isInitializeAdmob = true;
  RequestBanner(true);
  // Preloaded: it is hidden once it arrives, and the next request for it shows it at once.
  RequestRectangleBanner(true);
  RequestInterstitial(false);
  AdmobRewardDirector::Instance()->FirstSetUp();
  AppOpenAdManager* appOpen = AppOpenAdManager::Instance();
  // LoadAd destroys the ad it holds before asking for another, so it is called only when that ad
  // is missing or too old.
  if (!appOpen->IsAdAvailable()) appOpen->LoadAd();
}

// With showalldevice false, devices for which iphonex() is true get no banner. The view is created
// once; later calls show it again without a new load.
void AdmobDirector2::RequestBanner(bool showalldevice) {
  if (!showalldevice && KbCommonAction::Instance()->iphonex()) return;
  if (bannerView) {
    bannerView->Show();
    return;
  }
  bannerView = engine::AdNetwork::Current().CreateBanner(
      PlatformUnitId("bannerAdUnitIdIos", "bannerAdUnitIdAndroid"), engine::BannerPlacement::AdaptiveTop());
  // The banner owns this callback, so capturing the shared_ptr would make a cycle that keeps the
  // banner alive for good.
  std::weak_ptr<engine::BannerAd> banner = bannerView;
  bannerView->onLoaded = [banner] {
    // A banner that arrives during a game waits for the next place where banners belong.
    if (engine::SceneManager::ActiveSceneName() != "GameScene") return;
    if (auto live = banner.lock()) live->Hide();
  };
  bannerView->onFailedToLoad = [](const std::string& error) {
    engine::Log::Warning("banner failed to load: " + error);
  };
  bannerView->Load();
}

void AdmobDirector2::HideBanner() {
  if (bannerView) bannerView->Hide();
}

// Pixels per layout point, chosen by portrait width; 0 means unknown. Width 1080 needs the height
// as well: 1080 by 2340 gives 3, any height but 2338 and 2340 gives 0.
int AdmobDirector2::GetIOSScreenScaleFactor() {
  const int width = engine::Screen::width();
  const int height = engine::Screen::height();
  switch (width) {
    case 320: case 768: return 1;
    case 640: case 750: case 828: case 1536: case 1620: case 1640: case 1668: case 2048: return 2;
    case 1080: return height == 2338 || height == 2340 ? 3 : 0;
    case 1125: case 1170: case 1242: case 1284: return 3;
    default: return 0;
  }
}

bool AdmobDirector2::RectanglePosition(int& x, int& y) {
  const int widthPx = engine::Screen::width();
  const int heightPx = engine::Screen::height();
  if (engine::Device::Current().platform() == RuntimePlatform::IPhonePlayer) {
    const int f = GetIOSScreenScaleFactor();
    // Must come before the divisions below, which a factor of 0 would break.
    if (f < 1) return false;
    int w = widthPx / f;
    int h = heightPx / f;
    if (KbCommonAction::isIPhoneMini()) {
      // The layout size is enlarged by 4 percent here: 1080 by 2340 pixels at factor 3 is 360 by
      // 780, which becomes 374 by 811 after truncation.
      w = static_cast<int>(static_cast<float>(widthPx / f) * 1.04f);
      h = static_cast<int>(static_cast<float>(heightPx / f) * 1.04f);
    }
    // Half the banner's 300 units to the left of the middle. For 1170 by 2532 pixels at factor 3,
    // the size is 390 by 844, so x is 45 and y is 401 with iphonex() true, or 491 without.
    x = w / 2 - 150;
    y = KbCommonAction::Instance()->iphonex() ? h - 443 : h - 353;
    return true;
  }
  // Density-independent units are pixels at 160 dpi. At 480 dpi, 1080 by 2340 pixels become 360 by
  // 780, so x is 30 and y is 780 - 250 - 90 - 20 = 420. The gap below the banner is a quarter of
  // the width plus 20.
  const float d = engine::Screen::dpi() / 160.0f;
  const float wdp = static_cast<float>(widthPx) / d;
  const float hdp = static_cast<float>(heightPx) / d;
  x = static_cast<int>(wdp * 0.5f - 150.0f);
  y = static_cast<int>(hdp - 250.0f - wdp * 0.25f) - 20;
  return true;
}

// Shows a view less than 59 minutes old and replaces an older one. A load finished at 100 s counts
// as fresh until just before 3640 s. The preload flag matters only for a new view; an existing
// fresh one is shown either way.
void AdmobDirector2::RequestRectangleBanner(bool preload) {
  if (rectangleBannerView) {
    if (rectangleBannerLoadedTime + kRectangleFreshSeconds > Now()) {
      rectangleBannerView->Show();
      return;
    }
    rectangleBannerView->Destroy();
    rectangleBannerView.reset();
  }
  int x = 0;
  int y = 0;
  if (!RectanglePosition(x, y)) return;
  rectangleBannerView = engine::AdNetwork::Current().CreateBanner(
      engine::BuildConfig::Instance().GetString("rectangleBannerAdUnitId"),
      engine::BannerPlacement::At({static_cast<float>(x), static_cast<float>(y)},
                                  {kRectangleWidthDp, kRectangleHeightDp}));
  engine::Ref<AdmobDirector2> self(this);
  std::weak_ptr<engine::BannerAd> banner = rectangleBannerView;
  rectangleBannerView->onLoaded = [self, banner, preload] {
    auto* director = self.get();
    auto live = banner.lock();
    // The view may have been replaced while it was loading, and a late answer for the old one must
    // not stamp the time of the new one.
    if (!director || !live || live != director->rectangleBannerView) return;
    director->rectangleBannerLoadedTime = Now();
    if (preload) live->Hide();
  };
  rectangleBannerView->onFailedToLoad = [self, banner](const std::string& error) {
    engine::Log::Warning("rectangle error: " + error);
    auto* director = self.get();
    auto live = banner.lock();
    if (!director || !live || live != director->rectangleBannerView) return;
    // The failed view is dropped so that the next request builds and loads a new one instead of
    // showing this one.
    live->Destroy();
    director->rectangleBannerView.reset();
  };
  rectangleBannerView->Load();
}

void AdmobDirector2::HideRectangleBanner() {
  if (rectangleBannerView) rectangleBannerView->Hide();
}

void AdmobDirector2::ReshowRectangleBanner() {
  // While the automatic reward menu is up, the rectangle stays hidden.
  if (rectangleBannerView && !KbCommonAction::Instance()->showingAutoRewardMenu) rectangleBannerView->Show();
}

// Replaces the interstitial once it is 58 minutes old: one loaded at 200 s is renewed from 3680 s
// on. It does nothing during a load, so repeated calls do not pile up requests.
void AdmobDirector2::CheckInterstitialValidTime() {
  if (loadingInterstitial) return;
  if (!interstitial) {
    RequestInterstitial(false);
  } else if (interstitlalLoadedTime + kInterstitialFreshSeconds <= Now()) {
    RequestInterstitial(true);
  }
}

// With reload false, an ad that can still be shown is kept; with reload true, even that one is
// thrown away.
void AdmobDirector2::RequestInterstitial(bool reload) {
  if (interstitial) {
    if (interstitial->CanShow() && !reload) return;
    interstitial->Destroy();
    interstitial.reset();
  }
  // Set before the request, because the callback clears it and must have the last word even if it
  // runs inside the call.
  loadingInterstitial = true;
  engine::Ref<AdmobDirector2> self(this);
  engine::AdNetwork::Current().LoadFullScreen(
      engine::FullScreenAdFormat::Interstitial, PlatformUnitId("interstitialAdUnitIdIos", "interstitialAdUnitIdAndroid"),
      [self](std::shared_ptr<engine::FullScreenAd> ad, const std::string& error) {
        AdmobDirector2* director = self.get();
        if (!director) {
          if (ad) ad->Destroy();
          return;
        }
        // Cleared on failure too, or CheckInterstitialValidTime would never ask again.
        director->loadingInterstitial = false;
        if (!ad) {
          engine::Log::Error("interstitial ad failed to load an ad with error : " + error);
          return;
        }
        // A second load that finishes late replaces the first, which is freed.
        if (director->interstitial) director->interstitial->Destroy();
        director->interstitlalLoadedTime = Now();
        director->interstitial = ad;
        ad->onOpened = [self] {
          if (auto* live = self.get()) live->HandleInterstitialOpened();
        };
        ad->onFailedToShow = [](const std::string&) {};
        ad->onClosed = [self] {
          if (auto* live = self.get()) live->HandleInterstitialClosed();
        };
      });
}

// Shows the ad if one is ready; otherwise nothing appears now, and a request may be started for a
// later call.
void AdmobDirector2::ShowInterstitial() {
  if (interstitial && interstitial->CanShow()) {
    if (MainSoundScript* music = Music()) music->PauseBGM();
    WriteSetting(SettingsKeys::AdmobInterShowing, 1);
    interstitial->Show();
    return;
  }
  if (interstitial && loadingInterstitial) return;
  RequestInterstitial(false);
}

void AdmobDirector2::HandleInterstitialOpened() {
  // AppOpenAdManager reads this flag and holds back its own ad while it is set.
  showingInterstitial = true;
  WriteSetting(SettingsKeys::admob_interstitial_playing, 1);
  // On disk at once, so a run ended during the ad is known to the next one; written off the game
  // thread, so the ad's first frame does not wait for the disk.
  SettingsStore::Instance().SaveInBackground();
}

void AdmobDirector2::HandleInterstitialClosed() {
  WriteSetting(SettingsKeys::AdmobInterShowing, 0);
  // Both coroutines start now and run side by side. The playing setting is cleared after 0.3 s and
  // the music resumes at about 0.4 s; the showing flag is cleared after 0.8 s, with a second
  // resume at about 0.9 s.
  StartCoroutine(FinishInterstitial());
  StartCoroutine(FinishInterstitial2());
  if (interstitial) interstitial->Destroy();
  interstitial.reset();
  RequestInterstitial(false);
}

engine::Routine AdmobDirector2::FinishInterstitial() {
  co_await engine::WaitForSecondsRealtime{kShowingClearSeconds};
  showingInterstitial = false;
  StartCoroutine(UnPauseBGMj());
}

engine::Routine AdmobDirector2::FinishInterstitial2() {
  co_await engine::WaitForSecondsRealtime{kPlayingClearSeconds};
  WriteSetting(SettingsKeys::admob_interstitial_playing, 0);
  // Saved again because opening the ad put a 1 on disk, which the next run would otherwise read as
  // an ad cut short.
  SettingsStore::Instance().SaveInBackground();
  StartCoroutine(UnPauseBGMj());
}

// Runs twice for each closed interstitial, so UnPauseBGM has to bear a repeated call. The music
// object is looked up after the wait, since the scene may have changed meanwhile.
engine::Routine AdmobDirector2::UnPauseBGMj() {
  co_await engine::WaitForSecondsRealtime{kMusicResumeSeconds};
  if (MainSoundScript* music = Music()) music->UnPauseBGM();
}
