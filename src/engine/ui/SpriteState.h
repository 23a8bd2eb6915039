#pragma once

#include <string>

namespace engine {

// The sprites a button shows in its states other than normal (asset paths; empty = keep the
// normal sprite). The normal sprite is the button image's own sprite.
struct SpriteState {
  std::string highlightedSprite;
  std::string pressedSprite;
  std::string selectedSprite;
  std::string disabledSprite;
  bool operator==(const SpriteState&) const = default;
};

}  // namespace engine
