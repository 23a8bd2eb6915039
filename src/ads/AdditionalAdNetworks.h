#pragma once

#include <string>

#include "engine/services/PartnerAdSdk.h"

// The two further ad networks the title screen starts at every start: the first with its app id,
// its debug log on and the app's name as user data, the second (phones only) with its app id and
// test mode off. Nothing else of them is used.
class AdditionalAdNetworks {
 public:
  static constexpr const char* kAppNameIos = "CritterStack_ios";
  static constexpr const char* kAppNameAndroid = "CritterStack_android";

  static engine::PartnerAdSdkConfig FirstNetworkConfig();
  // False on a platform the second network does not serve.
  static bool SecondNetworkConfig(const std::string& receiver, engine::PartnerAdSdkConfig& out);

  static void SetUpFirstNetwork();
  static void SetUpSecondNetwork(const std::string& receiver);
};
