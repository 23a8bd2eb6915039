#include "engine/services/TrackingAuthorization.h"

namespace engine {
namespace {

class NoPrompt final : public TrackingAuthorization {
 public:
  TrackingStatus Status() const override { return TrackingStatus::Authorized; }
  void Request(Answer onAnswer) override {
    if (onAnswer) onAnswer(TrackingStatus::Authorized);
  }
};

TrackingAuthorization* current = nullptr;

}  // namespace

TrackingAuthorization& TrackingAuthorization::Current() {
  static NoPrompt fallback;
  return current ? *current : fallback;
}

void TrackingAuthorization::SetCurrent(TrackingAuthorization* binding) { current = binding; }

}  // namespace engine
