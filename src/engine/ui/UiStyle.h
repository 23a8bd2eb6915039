#pragma once

#include "engine/core/Math.h"

namespace engine {

// The shared look of every screen: soft colours, generous rounding, type that reads well on a
// phone. Sizes are canvas units (the 750 x 1334 reference canvas). Scenes take their numbers from
// here so panels, buttons and labels match across the app.
struct UiStyle {
  // Palette.
  static constexpr Color kSkyTop{0.56f, 0.80f, 0.96f, 1};
  static constexpr Color kSkyBottom{0.86f, 0.95f, 1.00f, 1};
  static constexpr Color kPanel{1.00f, 0.99f, 0.96f, 1};
  static constexpr Color kPanelShadow{0.16f, 0.22f, 0.32f, 0.22f};
  static constexpr Color kBackdrop{0.10f, 0.14f, 0.22f, 0.55f};
  static constexpr Color kPrimary{1.00f, 0.62f, 0.26f, 1};    // warm orange: main actions
  static constexpr Color kSecondary{0.36f, 0.72f, 0.90f, 1};  // sky blue: other actions
  static constexpr Color kPositive{0.45f, 0.80f, 0.45f, 1};   // leafy green
  static constexpr Color kDanger{0.93f, 0.42f, 0.42f, 1};
  static constexpr Color kText{0.24f, 0.22f, 0.28f, 1};
  static constexpr Color kTextOnButton{1, 1, 1, 1};
  static constexpr Color kTextMuted{0.55f, 0.55f, 0.60f, 1};
  static constexpr Color kTextOutline{0.30f, 0.20f, 0.12f, 0.85f};
  static constexpr Color kField{0.96f, 0.96f, 0.98f, 1};
  static constexpr Color kFieldBorder{0.80f, 0.82f, 0.88f, 1};
  static constexpr Color kFieldFocus{0.36f, 0.72f, 0.90f, 1};
  static constexpr Color kTrack{0.86f, 0.88f, 0.92f, 1};
  static constexpr Color kKnob{1, 1, 1, 1};

  // Interaction feedback applied on top of a widget's own colour.
  static constexpr float kPressedShade = 0.85f;   // multiplies rgb while pressed
  static constexpr float kHoverShade = 0.95f;
  static constexpr float kDisabledAlpha = 0.45f;  // multiplies alpha when not interactable

  // Shapes.
  static constexpr float kPanelRadius = 36;
  static constexpr float kButtonRadius = 28;
  static constexpr float kFieldRadius = 18;
  static constexpr float kBorderWidth = 4;
  static constexpr Vec2 kShadowOffset{0, -8};

  // Type.
  static constexpr float kTitleSize = 56;
  static constexpr float kBodySize = 38;
  static constexpr float kButtonLabelSize = 40;
  static constexpr float kSmallSize = 28;
  static constexpr float kMinFontSize = 16;  // shrinking to fit stops here
  static constexpr Vec2 kCaptionInset{14, 8};  // a button's caption keeps off its edges

  // Spacing and common sizes.
  static constexpr float kSpacing = 24;
  static constexpr float kPadding = 40;
  static constexpr Vec2 kButtonSize{300, 110};
  static constexpr Vec2 kAlertSize{600, 420};
  static constexpr Vec2 kSliderSize{440, 64};
  static constexpr float kSliderTrackHeight = 18;
  static constexpr Vec2 kFieldSize{560, 96};
};

}  // namespace engine
