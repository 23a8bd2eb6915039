#pragma once

#include <memory>
#include <string>

#include "engine/core/RasterImage.h"

namespace platform {

// A house ad as the game shows it: the texts and address from critter-server and the picture,
// already decoded at the size it is drawn at.
struct HouseAdCreative {
  std::string format;
  std::string id;
  std::string title;
  std::string text;
  std::string target;
  float seconds = 15;  // length of a rewarded video
  std::shared_ptr<const engine::RasterImage> picture;
};

}  // namespace platform
