#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/AdNetwork.h"

// An ad network the test drives by hand: it records what the game asks for, and the test decides
// when initialisation completes, which loads succeed or fail, and when a shown ad opens and
// closes. Results reach the game through the main-thread queue, as from a real network.
class ScriptedAdNetwork : public engine::AdNetwork {
 public:
  struct Banner : engine::BannerAd {
    engine::BannerPlacement placement;
    int loads = 0;
    bool visible = false;  // what the player would see
    bool loaded = false;
    bool destroyed = false;
    bool hiddenBeforeLoad = false;

    void Load() override { ++loads; }
    void Show() override {
      hiddenBeforeLoad = false;
      visible = loaded && !destroyed;
    }
    void Hide() override {
      if (!loaded) hiddenBeforeLoad = true;
      visible = false;
    }
    void Destroy() override {
      destroyed = true;
      visible = false;
    }
  };

  struct Ad : engine::FullScreenAd {
    engine::FullScreenAdFormat format;
    bool showable = true;
    int shows = 0;
    bool destroyed = false;
    std::function<void()> earned;

    bool CanShow() const override { return showable && !destroyed; }
    void Show(std::function<void()> onEarnedReward) override {
      ++shows;
      showable = false;
      earned = std::move(onEarnedReward);
    }
    void Destroy() override { destroyed = true; }
  };

  struct Load {
    engine::FullScreenAdFormat format;
    LoadDone done;
  };

  void Initialize(std::function<void()> onComplete) override { initializations.push_back(std::move(onComplete)); }
  std::shared_ptr<engine::BannerAd> CreateBanner(const std::string& unitId, const engine::BannerPlacement& placement) override;
  void LoadFullScreen(engine::FullScreenAdFormat format, const std::string& unitId, LoadDone done) override;

  // Completes the oldest initialisation request.
  void CompleteInitialization();
  // Answers the oldest pending load of the format: an ad (returned) or a failure.
  std::shared_ptr<Ad> Succeed(engine::FullScreenAdFormat format);
  void Fail(engine::FullScreenAdFormat format, const std::string& error = "no fill");
  // A banner load's result.
  static void FinishBanner(Banner& banner, bool ok);
  // The player's side of a shown ad.
  static void Open(Ad& ad);
  static void Close(Ad& ad, bool watchedToTheEnd = false);

  int PendingLoads(engine::FullScreenAdFormat format) const;
  int LoadsAsked(engine::FullScreenAdFormat format) const;
  Banner* TopBanner() const;        // the last banner anchored at the top
  Banner* RectangleBanner() const;  // the last medium rectangle
  int RectangleBannersMade() const;

  std::vector<std::function<void()>> initializations;
  std::deque<Load> pending;
  std::vector<engine::FullScreenAdFormat> asked;
  std::vector<std::shared_ptr<Banner>> banners;
};
