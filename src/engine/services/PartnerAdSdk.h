#pragma once

#include <functional>
#include <map>
#include <string>

namespace engine {

// What the app hands an additional ad network when it starts it.
struct PartnerAdSdkConfig {
  std::string appId;
  bool debugLog = false;
  bool testMode = true;  // the networks start in test mode until told otherwise
  std::map<std::string, std::string> userData;
  std::string receiver;  // the scene object that receives the network's messages, if any
};

// An additional ad network the app only initialises. Its result is reported on the game thread.
class PartnerAdSdk {
 public:
  using Done = std::function<void(bool success, int code, const std::string& message)>;
  virtual ~PartnerAdSdk() = default;

  virtual void Initialize(const PartnerAdSdkConfig& config, Done done) = 0;

  // The two networks the app knows, by their order of set-up (0 or 1). Unbound ones ignore calls.
  static PartnerAdSdk& Network(int index);
  static void SetNetwork(int index, PartnerAdSdk* sdk);
};

}  // namespace engine
