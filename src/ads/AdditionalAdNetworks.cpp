/*
 * Builds a configuration for each of two partner ad SDKs and hands it to SDK slot 0 or 1. The
 * first is initialised on every platform, while the second stops before its SDK is touched unless
 * the platform is iOS or Android. The outcome of either start goes to the log and nowhere else.
 */
#include "ads/AdditionalAdNetworks.h"

#include "engine/device/Device.h"
#include "engine/services/BuildConfig.h"
#include "engine/services/Log.h"

using engine::RuntimePlatform;

engine::PartnerAdSdkConfig AdditionalAdNetworks::FirstNetworkConfig() {
  engine::PartnerAdSdkConfig config;
  std::string appName;
  switch (engine::Device::Current().platform()) {
    case RuntimePlatform::IPhonePlayer:
      config.appId = engine::BuildConfig::Instance().GetString("firstNetworkAppIdIos");
      appName = kAppNameIos;
      break;
    case RuntimePlatform::Android:
      config.appId = engine::BuildConfig::Instance().GetString("firstNetworkAppIdAndroid");
      appName = kAppNameAndroid;
      break;
    default: break;  // other platforms start it all the same, with empty values
  }
  config.debugLog = true;
  config.userData["app_name"] = appName;
  return config;
}

// When this returns false, out is left as the caller passed it, so the result must be checked
// before out is used.
bool AdditionalAdNetworks::SecondNetworkConfig(const std::string& receiver, engine::PartnerAdSdkConfig& out) {
  const auto platform = engine::Device::Current().platform();
  if (platform != RuntimePlatform::IPhonePlayer && platform != RuntimePlatform::Android) return false;
  // Clears what the caller had in the struct, so a field not set below holds its default and
  // nothing from an earlier use.
  out = {};
  out.appId = engine::BuildConfig::Instance().GetString(
      platform == RuntimePlatform::IPhonePlayer ? "secondNetworkAppIdIos" : "secondNetworkAppIdAndroid");
  out.testMode = false;
  out.receiver = receiver;
  return true;
}

void AdditionalAdNetworks::SetUpFirstNetwork() {
  // The callback captures nothing, so it depends on no object still being there when the SDK
  // answers.
  engine::PartnerAdSdk::Network(0).Initialize(FirstNetworkConfig(), [](bool success, int code, const std::string& message) {
    engine::Log::Message("first ad network initialised: success " + std::to_string(success) + ", code " +
                         std::to_string(code) + ", " + message);
  });
}

void AdditionalAdNetworks::SetUpSecondNetwork(const std::string& receiver) {
  engine::PartnerAdSdkConfig config;
  if (!SecondNetworkConfig(receiver, config)) return;
  engine::PartnerAdSdk::Network(1).Initialize(config, [](bool success, int code, const std::string& message) {
    engine::Log::Message("second ad network initialised: success " + std::to_string(success) + ", code " +
                         std::to_string(code) + ", " + message);
  });
}
