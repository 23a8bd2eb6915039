/*
 * Records each config, writes it to the log as one message and answers through the main thread
 * queue with success and code 0.
 */
#include "platform/services/LoggedPartnerAdSdk.h"

#include "engine/services/Log.h"
#include "engine/time/MainThreadQueue.h"

namespace platform {

void LoggedPartnerAdSdk::Initialize(const engine::PartnerAdSdkConfig& config, Done done) {
  initializations_.push_back(config);
  std::string userData;
  // Each pair brings its own leading space: key "a" with value "1" logs as ", user data: a=1".
  for (const auto& [key, value] : config.userData) userData += " " + key + "=" + value;
  engine::Log::Message(name_ + " ad network initialised with app id \"" + config.appId + "\"" +
                       (config.testMode ? " in test mode" : "") + (userData.empty() ? "" : ", user data:" + userData));
  engine::MainThreadQueue::Instance().Post([done = std::move(done)] {
    if (done) done(true, 0, "initialised on the desktop (no SDK)");
  });
}

}  // namespace platform
