#pragma once

#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine
class GoyoubouManager;
class JsonSetting;

// The title screen's service panels: the news and feedback buttons with their popups, the
// tracking-consent explanation and the version file check. Build them before the simple alert so
// the alert draws on top, then hand them the alert with BindAlert.
class TitleServicePanelsBuilder {
 public:
  struct Panels {
    GoyoubouManager* feedback = nullptr;
    JsonSetting* versionCheck = nullptr;
    void BindAlert(engine::GameObject* simpleAlert) const;
  };

  // The popups go on `canvas`, the buttons at the top corners on its `safeArea` node.
  static Panels Build(engine::Scene& scene, engine::GameObject* canvas, engine::GameObject* safeArea);

  // Corner buttons, from the top corners of the canvas.
  static constexpr engine::Vec2 kCornerButtonSize{170, 70};
  static constexpr float kCornerButtonInsetX = 110;
  static constexpr float kCornerButtonY = -70;
  static constexpr float kCornerFontSize = 28;

  // Feedback card (from its top centre).
  static constexpr engine::Vec2 kFeedbackCardSize{660, 760};
  static constexpr engine::Vec2 kFieldPos{0, -350};
  static constexpr engine::Vec2 kFieldSize{580, 380};
  static constexpr engine::Vec2 kSubTextPos{0, -585};
  static constexpr engine::Vec2 kSendPos{0, -675};
  static constexpr engine::Vec2 kSendSize{300, 96};
  static constexpr int kFeedbackCharacterLimit = 4000;

  // News card.
  static constexpr engine::Vec2 kNewsCardSize{660, 820};
  static constexpr engine::Vec2 kNewsBodyPos{0, -430};
  static constexpr engine::Vec2 kNewsBodySize{580, 560};
  static constexpr engine::Vec2 kConsentButtonPos{0, 80};  // from the bottom centre
  static constexpr engine::Vec2 kConsentButtonSize{340, 80};

  // Consent explanation card.
  static constexpr engine::Vec2 kConsentCardSize{640, 1000};
  static constexpr engine::Vec2 kArtworkPos{0, -440};
  static constexpr engine::Vec2 kArtworkSize{600, 800};
  static constexpr engine::Vec2 kSamplePos{0, -690};
  static constexpr engine::Vec2 kSampleSize{440, 260};
  static constexpr engine::Vec2 kNextPos{0, -910};
  static constexpr engine::Vec2 kNextSize{360, 100};
};
