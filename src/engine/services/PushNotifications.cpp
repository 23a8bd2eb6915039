/*
 * Gives out the binding held by the current Runtime, or a shared client that can do nothing when
 * none is set.
 */
#include "engine/services/PushNotifications.h"

#include "engine/core/Runtime.h"

namespace engine {
namespace {

class NoPush final : public PushNotifications {
 public:
  void CheckAndFixDependencies(DependencyAnswer onDone) override {
    // This answer comes before the call returns, so a caller must have its own state ready first.
    if (onDone) onDone(PushDependencyStatus::UnavailableMissing);
  }
  void SetTokenRegistrationOnInitEnabled(bool) override {}
  bool StartDefaultApp() override { return false; }
  void Subscribe(TokenHandler, MessageHandler) override {}
  void Unsubscribe() override {}
};

}  // namespace

PushNotifications& PushNotifications::Current() {
  static NoPush fallback;
  auto* installed = Runtime::Current().pushNotifications();
  return installed ? *installed : fallback;
}

void PushNotifications::SetCurrent(PushNotifications* binding) {
  Runtime::Current().SetPushNotifications(binding);
}

}  // namespace engine
