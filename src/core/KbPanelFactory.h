#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/ui/UiStyle.h"

namespace engine {
class GameObject;
}
class KbPopUp;
class KbSimpleAlert;

// Builds the app's standard dialogs on a canvas in one call. A popup is an object stretched over
// its parent holding a "Backdrop" (dims the screen, fades in at each opening, swallows touches)
// and a "Contents" card, both hidden until the popup opens. Add dialogs after the rest of a
// canvas so they draw on top.
class KbPanelFactory {
 public:
  static KbPopUp* CreatePopUp(engine::GameObject* parent, const std::string& name,
                              engine::Vec2 contentsSize = engine::UiStyle::kAlertSize);

  // A popup with a message label ("Text") and an "OkButton" bound to OkButtonPressed.
  static KbSimpleAlert* CreateSimpleAlert(engine::GameObject* parent, const std::string& name = "SimpleAlert");
};
