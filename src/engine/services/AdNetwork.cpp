/*
 * Holds the app-wide ad network pointer, with a fallback that lets callers run unchanged when none
 * is installed. The fallback posts its load failures to the MainThreadQueue instead of reporting
 * them inside the call.
 */
#include "engine/services/AdNetwork.h"

#include "engine/time/MainThreadQueue.h"

namespace engine {
namespace {

constexpr const char* kUnavailable = "no ad network on this platform";

class UnavailableBanner : public BannerAd {
 public:
  void Load() override {
    // Copies the handler, so the task does not depend on the banner still existing; a handler
    // assigned after Load is not seen.
    MainThreadQueue::Instance().Post([callback = onFailedToLoad] {
      if (callback) callback(kUnavailable);
    });
  }
  void Show() override {}
  void Hide() override {}
  void Destroy() override {}
};

// Initialisation never completes, as with a phone SDK that cannot reach its servers.
class UnavailableAdNetwork : public AdNetwork {
 public:
  void Initialize(std::function<void()>) override {}
  std::shared_ptr<BannerAd> CreateBanner(const std::string&, const BannerPlacement&) override {
    return std::make_shared<UnavailableBanner>();
  }
  void LoadFullScreen(FullScreenAdFormat, const std::string&, LoadDone done) override {
    MainThreadQueue::Instance().Post([done = std::move(done)] { done(nullptr, kUnavailable); });
  }
};

AdNetwork* installed = nullptr;

}  // namespace

AdNetwork& AdNetwork::Current() {
  static UnavailableAdNetwork unavailable;
  return installed ? *installed : unavailable;
}

// Not owned; null brings the fallback back.
void AdNetwork::SetCurrent(AdNetwork* network) { installed = network; }

}  // namespace engine
