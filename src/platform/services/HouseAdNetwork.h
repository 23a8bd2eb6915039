#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "engine/core/Math.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/HttpClient.h"
#include "platform/services/HouseAdCreative.h"

namespace platform {

// The desktop ad network: house ads from critter-server ("GET /ads/<format>" and the creative's
// picture), decoded off the game thread before they count as loaded, and drawn inside the game
// window by HouseAdOverlay. Loads take real requests, so they take time, fail without a server,
// come back empty at the server's fill rate and expire like a phone network's ads.
class HouseAdNetwork : public engine::AdNetwork {
 public:
  struct Options {
    std::string baseUrl = "http://127.0.0.1:8787";
    // Formats whose loads always fail ("banner", "rectangle", "interstitial", "rewarded",
    // "appopen", or "all").
    std::set<std::string> forcedFailures;
    double fullScreenLifetimeSeconds = 60 * 60;
    double appOpenLifetimeSeconds = 4 * 60 * 60;
    engine::HttpClient* http = nullptr;  // the app's client when null
  };
  using CreativeDone = std::function<void(std::shared_ptr<HouseAdCreative> creative, const std::string& error)>;

  // "adServerBaseUrl" (falling back to "scoreServerBaseUrl") and "adForceFailures" (a comma list).
  static Options OptionsFromBuildConfig();

  explicit HouseAdNetwork(Options options);
  ~HouseAdNetwork() override;
  HouseAdNetwork(const HouseAdNetwork&) = delete;
  HouseAdNetwork& operator=(const HouseAdNetwork&) = delete;

  void Initialize(std::function<void()> onComplete) override;
  std::shared_ptr<engine::BannerAd> CreateBanner(const std::string& unitId, const engine::BannerPlacement& placement) override;
  void LoadFullScreen(engine::FullScreenAdFormat format, const std::string& unitId, LoadDone done) override;

  // Fetches one creative of `format` and decodes its picture at pictureSize pixels; `done` runs on
  // the game thread. Used by the banners and full-screen ads of this network.
  void FetchCreative(const std::string& format, engine::Vec2 pictureSize, CreativeDone done);

  const Options& options() const { return options_; }
  // Loads still on their way (requests or decoding). Headless runs wait for them, so that a run on
  // the virtual clock sees an ad arrive within frames of asking, whatever the machine's speed.
  int pendingLoads() const { return pending_->load(); }
  static std::string FormatName(engine::FullScreenAdFormat format);

 private:
  void Decode(std::string bytes, std::string type, engine::Vec2 size, std::shared_ptr<HouseAdCreative> creative,
              CreativeDone done);
  void WorkerLoop();
  engine::HttpClient& http() const;

  Options options_;
  // Read by callbacks that may run after the network is gone.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  std::shared_ptr<std::atomic<int>> pending_ = std::make_shared<std::atomic<int>>(0);
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace platform
