#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/services/AdNetwork.h"
#include "platform/services/HouseAdCreative.h"

namespace platform {

// A loaded full-screen house ad: shown once, while younger than its lifetime, over the whole
// window until the player closes it. A rewarded one earns its reward only when its countdown ran
// out before the close.
class HouseFullScreenAd : public engine::FullScreenAd, public std::enable_shared_from_this<HouseFullScreenAd> {
 public:
  HouseFullScreenAd(engine::FullScreenAdFormat format, std::shared_ptr<HouseAdCreative> creative,
                    double lifetimeSeconds);
  ~HouseFullScreenAd() override;

  bool CanShow() const override;
  void Show(std::function<void()> onEarnedReward) override;
  void Destroy() override;

  bool onScreen() const { return static_cast<bool>(view_); }
  const HouseAdCreative& creative() const { return *creative_; }

 private:
  void Closed(bool earned);

  engine::FullScreenAdFormat format_;
  std::shared_ptr<HouseAdCreative> creative_;
  double loadedAt_;
  double lifetime_;
  bool shown_ = false;
  bool destroyed_ = false;
  std::function<void()> onEarned_;
  engine::Ref<engine::GameObject> view_;
};

}  // namespace platform
