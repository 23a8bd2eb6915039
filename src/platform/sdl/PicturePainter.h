#pragma once

#include <cstdint>

#include <SDL_pixels.h>
#include <SDL_rect.h>

struct SDL_Surface;

namespace platform {

// Paints a rastered picture (premultiplied ARGB) straight into a 32-bit surface, scaled, turned
// and mirrored about its centre in one pass with smoothed sampling. SDL's software renderer
// turns a texture by making several turned and scaled copies of it first, which costs a
// millisecond for a puff of smoke and several for an animal; this touches each covered pixel
// once.
class PicturePainter {
 public:
  struct Source {
    const uint32_t* pixels = nullptr;  // premultiplied, A in the top byte
    int width = 0, height = 0;
    int pitch = 0;  // bytes per row
  };
  struct Placement {
    float centreX = 0, centreY = 0;  // output pixels, y down
    float width = 0, height = 0;     // the picture's quad before turning
    float degrees = 0;               // counter-clockwise as seen
    bool flipX = false;              // mirrored before turning
    // Off: each pixel takes the nearest texel, at about half the cost (for pictures in motion
    // on a frame that has many of them).
    bool smooth = true;
  };

  // Blends over what `target` holds, within `clip`; `tint` multiplies colour and opacity.
  // Only ARGB8888 and RGB888 targets are painted (false for others).
  static bool Paint(SDL_Surface* target, const SDL_Rect& clip, const Source& source, const Placement& placement,
                    SDL_Color tint = {255, 255, 255, 255});
  static bool CanPaint(const SDL_Surface* target);
};

}  // namespace platform
