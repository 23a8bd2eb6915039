#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/services/BannerAd.h"
#include "engine/services/FullScreenAd.h"

// The display-ad director: starts the ad network, keeps the top banner, the medium rectangle of
// the end menu and an interstitial loaded, shows the interstitial between games with the music
// paused, and replaces loaded ads before they grow stale. Lives for the whole run.
class AdmobDirector2 : public engine::Component {
 public:
  static constexpr double kInterstitialFreshSeconds = 58 * 60;
  static constexpr double kRectangleFreshSeconds = 59 * 60;
  static constexpr float kRectangleWidthDp = 300;
  static constexpr float kRectangleHeightDp = 250;
  // The close sequence, in real seconds after the interstitial closed.
  static constexpr float kShowingClearSeconds = 0.8f;
  static constexpr float kPlayingClearSeconds = 0.3f;
  static constexpr float kMusicResumeSeconds = 0.1f;

  static engine::Ref<AdmobDirector2> mInstance;

  std::shared_ptr<engine::BannerAd> bannerView;
  std::shared_ptr<engine::BannerAd> rectangleBannerView;
  std::shared_ptr<engine::FullScreenAd> interstitial;
  bool loadingInterstitial = false;
  bool showingInterstitial = false;
  // Real-clock seconds (engine::Time::realtimeSinceStartup) of the last finished loads.
  double interstitlalLoadedTime = 0;
  double rectangleBannerLoadedTime = 0;

  static AdmobDirector2* Instance();

  void Awake() override;
  void OnDestroy() override;

  void AdmobSetUpFirst();
  void RequestBanner(bool showalldevice);
  void HideBanner();
  void RequestRectangleBanner(bool preload);
  void HideRectangleBanner();
  void ReshowRectangleBanner();
  void CheckInterstitialValidTime();
  void RequestInterstitial(bool reload);
  void ShowInterstitial();
  int GetIOSScreenScaleFactor();

  // Where the rectangle banner goes on this screen, in density-independent units from the
  // top-left corner; false on an iPhone whose screen width has no known scale.
  bool RectanglePosition(int& x, int& y);

  // Both banners off the screen (new animal, game start, leaving the game).
  static void HideBanners();

 private:
  void OnInitializationComplete();
  void HandleInterstitialOpened();
  void HandleInterstitialClosed();
  engine::Routine FinishInterstitial();
  engine::Routine FinishInterstitial2();
  engine::Routine UnPauseBGMj();
};
