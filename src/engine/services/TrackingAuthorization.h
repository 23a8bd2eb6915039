#pragma once

#include <functional>

namespace engine {

enum class TrackingStatus { NotDetermined, Restricted, Denied, Authorized };

// The platform's prompt that asks the player whether the app may track them across apps. A
// platform without such a prompt answers at once. Answers arrive on the game thread.
class TrackingAuthorization {
 public:
  using Answer = std::function<void(TrackingStatus)>;
  virtual ~TrackingAuthorization() = default;

  // The answer given so far; NotDetermined until the player has answered the prompt.
  virtual TrackingStatus Status() const = 0;
  // Shows the prompt unless it was answered before; `onAnswer` gets the (new or kept) answer.
  virtual void Request(Answer onAnswer) = 0;

  // The binding the app installed; without one, a stand-in that answers Authorized at once.
  static TrackingAuthorization& Current();
  static void SetCurrent(TrackingAuthorization* binding);
};

}  // namespace engine
