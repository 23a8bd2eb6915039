#pragma once

// engine/draw: cameras, sprites, particles, sorting layers, the vector art of animals and
// platforms, and the DrawList a platform renderer draws each frame (the world's part of it is made
// by WorldDrawBuilder). It may use engine/core, device, services and time; nothing outside the
// engine, and no renderer: platform/ draws the list.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/RasterImage.h"

namespace engine {

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// One thing to draw, already placed in screen pixels (origin bottom-left, y up, like Input).
// The engine fills these in drawing order: the world (by sorting layer and order), then the UI.
struct DrawCommand {
  enum class Kind {
    Picture,    // an SVG asset stretched over the quad
    Rect,       // a filled (optionally rounded) rectangle
    Text,       // UTF-8 text laid out inside the quad
    Gradient,   // vertical gradient from `color` (bottom) to `color2` (top) over the quad
    Raster,     // `raster` pixels stretched over the quad
  };
  Kind kind = Kind::Rect;
  Vec2 centre{};          // quad centre in pixels
  Vec2 size{};            // quad size in pixels before rotation
  float rotation = 0;     // degrees, counter-clockwise
  bool flipX = false;
  Color color = Color::White();   // tint / fill / text colour
  Color color2 = Color::White();  // gradient top colour
  float cornerRadius = 0;         // pixels, for Rect
  std::string asset;              // Picture: path relative to assets/
  bool sizeVaries = false;        // Picture: grows or shrinks every frame (a particle)
  std::shared_ptr<const RasterImage> raster;  // Raster
  // Text: its lines as they show, already broken to fit the label ("\n" between lines).
  std::string text;
  float fontSize = 0;             // pixels
  TextAlign align = TextAlign::MiddleCenter;
  Color outlineColor = Color::Clear();
  float outlineWidth = 0;         // pixels; 0 = no outline
  bool bold = false;
  // Clip rectangle in pixels (scroll views); width 0 = no clip.
  Rect clip{};

  bool operator==(const DrawCommand&) const = default;
};

struct DrawList {
  Color clearColor{0.55f, 0.8f, 0.95f, 1};
  int width = 0, height = 0;  // target size in pixels
  std::vector<DrawCommand> commands;

  bool operator==(const DrawList&) const = default;

  // True when drawing `other` would give the same picture to the eye: the same commands in the
  // same order, with positions and sizes within a fraction of a pixel and turns within a
  // fraction of a degree. A tower that creeps a hundredth of a pixel a frame is not worth a frame.
  bool LooksLike(const DrawList& other) const;
  static bool CommandLooksLike(const DrawCommand& a, const DrawCommand& b);
  static constexpr float kPixelTolerance = 0.25f;
  static constexpr float kDegreeTolerance = 0.05f;
};

}  // namespace engine
