#pragma once

#include <string>
#include <vector>

namespace critter_server {

// One promotion of the studio's own: what the game shows in an ad slot and where a click goes.
struct HouseAdCreative {
  std::string id;           // lower-case letters, digits and '-'
  std::string title;
  std::string text;
  std::string picture;      // the picture's bytes (SVG or PNG)
  std::string pictureType;  // "image/svg+xml" or "image/png"
  std::string target;       // address opened by a click
  std::vector<std::string> formats;  // "banner", "rectangle", "interstitial", "rewarded", "appopen"
  int seconds = 15;         // length of a rewarded video

  bool Fits(const std::string& format) const;
};

// The house-ad part of critter-server's configuration: the inventory, how often a request is
// filled (0..1) and how long each answer is held back, so the game's slow and empty loads can
// be tried on purpose.
struct HouseAdSettings {
  double fillRate = 1.0;
  int delayMs = 0;
  std::vector<HouseAdCreative> inventory = DefaultInventory();

  static const std::vector<std::string>& Formats();
  static std::vector<HouseAdCreative> DefaultInventory();
};

}  // namespace critter_server
