/*
 * Brings up push notifications as a chain: one guarded first call, a dependency check, the start
 * of the default app, then the subscription to tokens and messages. Each later step runs from a
 * callback that holds a checked reference, so a destroyed manager ignores late answers. On iPhones
 * a stored launch count makes the first run stop before subscribing.
 */
#include "title/FirebaseManager.h"

#include "core/SettingsKeys.h"
#include "engine/core/GameObject.h"
#include "engine/device/Device.h"
#include "engine/services/Log.h"
#include "title/PushNoteView.h"

using engine::PushDependencyStatus;

engine::Ref<FirebaseManager> FirebaseManager::mInstance;

namespace {

const char* StatusName(PushDependencyStatus status) {
  switch (status) {
    case PushDependencyStatus::Available: return "Available";
    case PushDependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case PushDependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case PushDependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a value outside the four listed, so the log line still gets a usable name.
  return "Unknown";
}

}  // namespace

// Returns the live instance or builds one on an object that survives scene loads. The static
// reference is not set here but in Awake, which also handles copies placed in a scene.
FirebaseManager* FirebaseManager::Instance() {
  if (auto* live = mInstance.get(); live && live->alive()) return live;
  engine::GameObject* object = engine::GameObject::Create("FirebaseManager");
  engine::GameObject::DontDestroyOnLoad(object);
  return object->AddComponent<FirebaseManager>();
}

void FirebaseManager::Awake() {
  // A second copy destroys itself and leaves the first as the instance; a reference to a dead one
  // does not count and is replaced.
  if (auto* live = mInstance.get(); live && live != this && live->alive()) {
    engine::GameObject::Destroy(this);
    return;
  }
  mInstance = this;
}

void FirebaseManager::FirebaseFirstAction() {
  if (isFinishedStartAction) return;
  FirebaseSetting();
}

void FirebaseManager::FirebaseSetting() {
  // Set before the check is answered, so a repeated call neither starts a second chain while one
  // is pending nor retries after a failed check.
  isFinishedStartAction = true;
  engine::PushNotifications& push = engine::PushNotifications::Current();
  bool firstIPhoneLaunch = false;
  if (engine::Device::Current().platform() == engine::RuntimePlatform::IPhonePlayer) {
    // With 0 stored, this writes 1 and treats the run as the first, leaving token registration as
    // it is. The next run reads 1, writes 2 and enables registration before the dependency check.
    const int launches = ReadSetting(SettingsKeys::FirebaseLaunch);
    WriteSetting(SettingsKeys::FirebaseLaunch, launches + 1);
    firstIPhoneLaunch = launches <= 0;
    if (!firstIPhoneLaunch) push.SetTokenRegistrationOnInitEnabled(true);
  }
  const engine::Ref<FirebaseManager> self(this);
  // The first-launch flag travels with the callback because the stored count has already been
  // raised and can no longer tell.
  push.CheckAndFixDependencies([self, firstIPhoneLaunch](PushDependencyStatus status) {
    if (self) self->OnDependencies(status, firstIPhoneLaunch);
  });
}

void FirebaseManager::OnDependencies(PushDependencyStatus status, bool firstIPhoneLaunch) {
  if (status != PushDependencyStatus::Available) {
    engine::Log::Error(std::string("Could not resolve all push dependencies: ") + StatusName(status));
    return;
  }
  engine::PushNotifications& push = engine::PushNotifications::Current();
  push.StartDefaultApp();
  // The very first iPhone run only counts itself; handlers begin with the second run.
  if (firstIPhoneLaunch) return;
  const engine::Ref<FirebaseManager> self(this);
  push.Subscribe(
      [self](const std::string& token) {
        if (self) self->OnTokenReceived("push", token);
      },
      [self](const engine::PushMessage& message) {
        if (self) self->OnMessageReceived(message.from, message);
      });
}

void FirebaseManager::OnTokenReceived(const std::string&, const std::string& token) {
  WriteSetting(SettingsKeys::FirebaseToken, token);
  // The token is a credential of this install: say that it came, never what it is.
  engine::Log::Message("Received registration token");
}

void FirebaseManager::OnMessageReceived(const std::string& sender, const engine::PushMessage& message) {
  engine::Log::Message("Received a new message from: " + sender);
  // A message without text is logged but puts nothing on the screen.
  if (!message.text.empty()) ShowNote(message.text);
}

void FirebaseManager::ShowNote(const std::string& text) { PushNoteView::Show(text, kNoteSeconds); }
