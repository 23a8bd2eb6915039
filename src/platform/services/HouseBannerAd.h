#pragma once

#include <atomic>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/services/BannerAd.h"
#include "platform/services/HouseAdCreative.h"

namespace platform {

class HouseAdNetwork;

// A banner of the house-ad network: one creative, drawn by HouseAdOverlay where it was placed.
class HouseBannerAd : public engine::BannerAd {
 public:
  HouseBannerAd(HouseAdNetwork& network, std::shared_ptr<std::atomic<bool>> networkAlive,
                engine::BannerPlacement placement);
  ~HouseBannerAd() override;

  void Load() override;
  void Show() override;
  void Hide() override;
  void Destroy() override;

  bool visible() const;
  engine::GameObject* view() const { return view_.get(); }

 private:
  void Loaded(std::shared_ptr<HouseAdCreative> creative);
  void Apply();

  HouseAdNetwork& network_;
  std::shared_ptr<std::atomic<bool>> networkAlive_;
  engine::BannerPlacement placement_;
  std::shared_ptr<HouseAdCreative> creative_;
  engine::Ref<engine::GameObject> view_;
  bool wanted_ = true;  // a banner shows itself once loaded unless hidden before
  bool destroyed_ = false;
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

}  // namespace platform
