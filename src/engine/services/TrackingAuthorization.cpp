#include "engine/services/TrackingAuthorization.h"

#include "engine/core/Runtime.h"

namespace engine {
namespace {

class NoPrompt final : public TrackingAuthorization {
 public:
  TrackingStatus Status() const override { return TrackingStatus::Authorized; }
  void Request(Answer onAnswer) override {
    // Runs inside Request itself, before it returns; an empty callback is skipped.
    if (onAnswer) onAnswer(TrackingStatus::Authorized);
  }
};

}  // namespace

TrackingAuthorization& TrackingAuthorization::Current() {
  static NoPrompt fallback;
  auto* installed = Runtime::Current().trackingAuthorization();
  return installed ? *installed : fallback;
}

void TrackingAuthorization::SetCurrent(TrackingAuthorization* binding) {
  Runtime::Current().SetTrackingAuthorization(binding);
}

}  // namespace engine
