#pragma once

#include <string>
#include <vector>

#include "engine/services/PartnerAdSdk.h"

namespace platform {

// Desktop stand-in for an additional ad network that has no desktop SDK: it keeps what the app
// initialised it with and reports success to the log, on the game thread.
class LoggedPartnerAdSdk : public engine::PartnerAdSdk {
 public:
  explicit LoggedPartnerAdSdk(std::string name) : name_(std::move(name)) {}

  void Initialize(const engine::PartnerAdSdkConfig& config, Done done) override;

  const std::vector<engine::PartnerAdSdkConfig>& initializations() const { return initializations_; }

 private:
  std::string name_;
  std::vector<engine::PartnerAdSdkConfig> initializations_;
};

}  // namespace platform
