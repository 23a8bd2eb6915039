#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/services/PushNotifications.h"

// App-wide owner of push notifications: starts the push client once per run, keeps the latest
// registration token in the stored settings and tells the player about incoming messages.
class FirebaseManager : public engine::Component {
 public:
  static constexpr float kNoteSeconds = 5.0f;

  static engine::Ref<FirebaseManager> mInstance;
  bool isFinishedStartAction = false;

  static FirebaseManager* Instance();
  void Awake() override;

  void FirebaseFirstAction();
  void OnTokenReceived(const std::string& sender, const std::string& token);
  void OnMessageReceived(const std::string& sender, const engine::PushMessage& message);

 private:
  void FirebaseSetting();
  void OnDependencies(engine::PushDependencyStatus status, bool firstIPhoneLaunch);
  void ShowNote(const std::string& text);
};
