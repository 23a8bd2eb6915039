/*
 * Defines the ad formats and builds the inventory used when the configuration gives none. Each
 * built-in creative gets its picture drawn as SVG text from a small Look, so no image files are
 * needed. DefaultInventory is the default value of HouseAdSettings::inventory, so
 * default-constructing the settings draws these pictures again.
 */
#include "server/ads/HouseAdSettings.h"

#include <algorithm>
#include <sstream>

namespace critter_server {
namespace {

// Colours go into the SVG markup exactly as written here, so they must be valid SVG colour values.
struct Look {
  const char* sky;
  const char* ground;
  const char* colours[4];
  int animals;
};

// A small picture of the game: a sky, a platform and a tower of round animals.
std::string TowerPicture(const Look& look) {
  std::ostringstream svg;
  // The line that uses the gradient needs the svg delimiter, because its text contains )" and
  // would end a plain raw string early.
  svg << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 600 400" width="600" height="400">)"
      << R"(<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color=")" << look.sky
      << R"("/><stop offset="1" stop-color="#fdf6e3"/></linearGradient></defs>)"
      << R"svg(<rect width="600" height="400" fill="url(#sky)"/>)svg"
      << R"(<circle cx="500" cy="80" r="42" fill="#ffe27a"/>)"
      << R"(<ellipse cx="120" cy="90" rx="70" ry="22" fill="#ffffff" opacity="0.85"/>)"
      << R"(<ellipse cx="180" cy="70" rx="50" ry="20" fill="#ffffff" opacity="0.85"/>)"
      << R"(<rect x="170" y="330" width="260" height="34" rx="14" fill=")" << look.ground << R"("/>)"
      << R"(<rect x="250" y="364" width="100" height="36" fill=")" << look.ground << R"(" opacity="0.7"/>)";
  // Top edge of the platform; SVG y grows downwards, so the tower rises as y shrinks.
  double y = 330;
  for (int i = 0; i < look.animals; ++i) {
    // Each animal is 3 smaller than the one below: 34, 31, 28 and so on. Six of them are 2 * 159 =
    // 318 high and end at y = 12; a seventh would reach y = -20, above the picture.
    const double r = 34 - i * 3;
    // Alternates between x = 288 and x = 314, so that the tower looks slightly uneven.
    const double x = 300 + ((i % 2) ? 14 : -12);
    // Half the height before drawing puts y at the animal's centre, the other half afterwards at
    // its top. The first is centred at 330 - 34 = 296 and ends at 262, where the second starts.
    y -= r;
    // With more than four animals the colours start again from the first.
    const char* colour = look.colours[i % 4];
    svg << "<g transform=\"translate(" << x << ' ' << y << ")\">"
        << "<ellipse rx=\"" << r * 1.25 << "\" ry=\"" << r << "\" fill=\"" << colour << "\"/>"
        << "<circle cx=\"" << -r * 0.45 << "\" cy=\"" << -r * 0.2 << "\" r=\"" << r * 0.12 << "\" fill=\"#3b3340\"/>"
        << "<circle cx=\"" << r * 0.45 << "\" cy=\"" << -r * 0.2 << "\" r=\"" << r * 0.12 << "\" fill=\"#3b3340\"/>"
        << "<ellipse cy=\"" << r * 0.25 << "\" rx=\"" << r * 0.3 << "\" ry=\"" << r * 0.16
        << "\" fill=\"#ffffff\" opacity=\"0.7\"/></g>";
    y -= r;
  }
  svg << "</svg>";
  return svg.str();
}

HouseAdCreative Creative(std::string id, std::string title, std::string text, const Look& look,
                         std::vector<std::string> formats) {
  HouseAdCreative creative;
  creative.id = std::move(id);
  creative.title = std::move(title);
  creative.text = std::move(text);
  creative.picture = TowerPicture(look);
  creative.pictureType = "image/svg+xml";
  // Built from creative.id, because the parameter id has already been moved from. The seconds
  // field keeps its default of 15.
  creative.target = "https://critterstack.example/features/" + creative.id;
  creative.formats = std::move(formats);
  return creative;
}

}  // namespace

// Compares whole names with case, so "Banner" does not fit "banner".
bool HouseAdCreative::Fits(const std::string& format) const {
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

// The list is built once, on first use, and callers may keep the reference. HouseAdService and the
// settings parser both check format names against it.
const std::vector<std::string>& HouseAdSettings::Formats() {
  static const std::vector<std::string> formats{"banner", "rectangle", "interstitial", "rewarded", "appopen"};
  return formats;
}

// Ids must differ, because pictures are looked up by id and the first match wins.
std::vector<HouseAdCreative> HouseAdSettings::DefaultInventory() {
  const std::vector<std::string> all = Formats();
  return {
      Creative("small-ground", "Try the small platform",
               "Switch the ground on the title screen and build on half the room.",
               {"#8ecdf5", "#8a6a4f", {"#ffb26b", "#9ad0a0", "#f4a6c0", "#c8b6ff"}, 4}, all),
      Creative("daily-rank", "Climb today's ranking",
               "Every tower you finish enters the daily rank. Where do you stand today?",
               {"#a7d8ff", "#6f8f5a", {"#ffd166", "#ef8fa0", "#7ec8e3", "#b8e08a"}, 5}, all),
      Creative("five-changes", "Five changes a game",
               "Watch a short video in the reward menu: change animals five times in each of your next five games.",
               {"#ffd9a8", "#8a6a4f", {"#9ad0a0", "#ffb26b", "#c8b6ff", "#f4a6c0"}, 3}, all),
      Creative("zoom-out", "Zoom out, build higher",
               "Set the camera zoom in the settings and keep the whole tower in view.",
               {"#b8e3d0", "#7b6455", {"#ef8fa0", "#7ec8e3", "#ffd166", "#b8e08a"}, 6}, all),
      Creative("share-tower", "Show off your tallest tower",
               "Share a picture or a clip of your best game with one tap from the end menu.",
               {"#d6c8ff", "#6f8f5a", {"#ffb26b", "#f4a6c0", "#9ad0a0", "#7ec8e3"}, 5}, all),
  };
}

}  // namespace critter_server
