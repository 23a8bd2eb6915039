/*
 * Times a full-screen ad on the real clock and reports its outcome once. Start notes the time;
 * Update then shows the close button when its delay is over and, for a rewarded ad, moves the text
 * and bar. Close destroys the page and passes on whether the reward was earned.
 */
#include "platform/services/HouseAdFullScreenView.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace platform {

void HouseAdFullScreenView::Start() {
  startedAt_ = engine::Time::realtimeSinceStartup();
  if (closeButton) closeButton->SetActive(closeDelay <= 0);
}

float HouseAdFullScreenView::remainingSeconds() const {
  const double elapsed = engine::Time::realtimeSinceStartup() - startedAt_;
  return std::max(0.0f, videoSeconds - static_cast<float>(elapsed));
}

std::string HouseAdFullScreenView::CountdownText(float remaining) {
  if (remaining <= 0) return "Reward earned!";
  // Rounds up, so 0.3 seconds left still reads "1 s" and "0 s" is not shown.
  return "Reward in " + std::to_string(static_cast<int>(std::ceil(remaining))) + " s";
}

void HouseAdFullScreenView::Update() {
  const double elapsed = engine::Time::realtimeSinceStartup() - startedAt_;
  if (closeButton && !closeButton->activeSelf() && elapsed >= closeDelay) closeButton->SetActive(true);
  if (format != engine::FullScreenAdFormat::Rewarded) return;
  const float remaining = remainingSeconds();
  if (remaining <= 0) finished_ = true;
  if (countdownText) countdownText->text = CountdownText(remaining);
  if (progressFill) {
    if (auto* rect = progressFill->gameObject().GetComponent<engine::RectTransform>()) {
      // With 6 of 15 seconds left the bar is 0.6 full; a zero length counts as full instead of
      // dividing by zero.
      const float done = videoSeconds > 0 ? 1.0f - remaining / videoSeconds : 1.0f;
      rect->sizeDelta.x = progressWidth * done;
    }
  }
}

void HouseAdFullScreenView::Close() {
  if (closed_) return;
  closed_ = true;
  // The clock is asked again, as time may have run out since the last Update.
  const bool earned = format == engine::FullScreenAdFormat::Rewarded && (finished_ || remainingSeconds() <= 0);
  // Moved to a local so that the call after Destroy needs no member of this view.
  auto callback = std::move(onClose);
  engine::GameObject::Destroy(&gameObject());
  if (callback) callback(earned);
}

}  // namespace platform
