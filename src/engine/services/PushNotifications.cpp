#include "engine/services/PushNotifications.h"

namespace engine {
namespace {

class NoPush final : public PushNotifications {
 public:
  void CheckAndFixDependencies(DependencyAnswer onDone) override {
    if (onDone) onDone(PushDependencyStatus::UnavailableMissing);
  }
  void SetTokenRegistrationOnInitEnabled(bool) override {}
  bool StartDefaultApp() override { return false; }
  void Subscribe(TokenHandler, MessageHandler) override {}
  void Unsubscribe() override {}
};

PushNotifications* current = nullptr;

}  // namespace

PushNotifications& PushNotifications::Current() {
  static NoPush fallback;
  return current ? *current : fallback;
}

void PushNotifications::SetCurrent(PushNotifications* binding) { current = binding; }

}  // namespace engine
