#pragma once

#include <functional>
#include <string>

namespace engine {

// Whether the push client can work on this device; anything but Available keeps push off.
enum class PushDependencyStatus { Available, UnavailableDisabled, UnavailableMissing, UnavailableOther };

struct PushMessage {
  std::string from;   // who sent it (the operator's sender name)
  std::string text;   // what the player is told
};

// The push-notification client. Registration yields a token; messages arrive while the app runs.
// Every callback runs on the game thread.
class PushNotifications {
 public:
  using DependencyAnswer = std::function<void(PushDependencyStatus)>;
  using TokenHandler = std::function<void(const std::string& token)>;
  using MessageHandler = std::function<void(const PushMessage& message)>;
  virtual ~PushNotifications() = default;

  // Checks (and where possible fixes) what the client needs; answers later.
  virtual void CheckAndFixDependencies(DependencyAnswer onDone) = 0;
  // Whether the client registers for a token as soon as it starts.
  virtual void SetTokenRegistrationOnInitEnabled(bool enabled) = 0;
  // Starts the client's default app instance; false when it cannot be started.
  virtual bool StartDefaultApp() = 0;
  // Handlers for new tokens and incoming messages; replaces earlier ones.
  virtual void Subscribe(TokenHandler onToken, MessageHandler onMessage) = 0;
  virtual void Unsubscribe() = 0;

  // The binding the app installed; without one, a client whose dependencies are never available.
  static PushNotifications& Current();
  static void SetCurrent(PushNotifications* binding);
};

}  // namespace engine
