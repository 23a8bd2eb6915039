#pragma once

#include <memory>
#include <string>

#include "engine/services/ReviewFlow.h"

namespace platform {

// The store's review card, as a desktop has it: a small card over the game asks the player to
// rate the game, and "rate" opens the store page. The card answers "done" however the player
// leaves it, as the store's own card does.
class DesktopReviewFlow : public engine::ReviewFlow {
 public:
  static constexpr const char* kCardName = "ReviewCard";
  static constexpr const char* kRateButtonName = "ReviewRateButton";
  static constexpr const char* kLaterButtonName = "ReviewLaterButton";

  // `storePageUrl` is opened by "rate".
  explicit DesktopReviewFlow(std::string storePageUrl) : storePageUrl_(std::move(storePageUrl)) {}

  void RequestReview(RequestDone done) override;
  void LaunchReview(std::shared_ptr<Ticket> ticket, LaunchDone done) override;

 private:
  std::string storePageUrl_;
  int issued_ = 0;
};

}  // namespace platform
