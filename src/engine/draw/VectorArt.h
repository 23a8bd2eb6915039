#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// A point of a sprite's collider in world units, relative to the sprite's pivot, y up.
using ArtPoint = Vec2;

// One convex collider part, counter-clockwise, 3 to 8 vertices.
using ArtPolygon = std::vector<ArtPoint>;

// Thrown for an unreadable or malformed art file; the message names the file and the fault.
class VectorArtError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A vector sprite (an SVG file of our own) together with the collider parts drawn in it.
//
// The file's viewBox is in pixels at PixelsPerUnit per world unit and the pivot is the centre of
// the viewBox. Collider parts are <polygon> elements inside the hidden group id="collider"; they
// are converted to world units with y pointing up and wound counter-clockwise, so they can be
// handed to the physics engine as they are. A file without a collider group is a plain picture.
class VectorArt {
 public:
  static constexpr float PixelsPerUnit = 100.0f;
  // The physics engine accepts at most this many vertices per convex polygon.
  static constexpr int MaxPartVertices = 8;

  // Reads and checks a file; throws VectorArtError when it is missing or malformed.
  static VectorArt Load(const std::string& path);
  // Parses SVG text; `origin` names the text in error messages.
  static VectorArt Parse(std::string_view svgText, std::string_view origin = "<svg text>");

  // Size of the viewBox in world units.
  float Width() const { return width_; }
  float Height() const { return height_; }

  const std::vector<ArtPolygon>& ColliderParts() const { return parts_; }
  bool HasCollider() const { return !parts_.empty(); }

  // Sum of the parts' areas in square world units (what a uniform density turns into mass).
  float ColliderArea() const;
  // Shoelace area: positive for a counter-clockwise polygon, negative for a clockwise one.
  static float PolygonArea(const ArtPolygon& polygon);

  // The SVG source, for a renderer that rasterises the picture itself.
  const std::string& Source() const { return source_; }

 private:
  float width_ = 0.0f;
  float height_ = 0.0f;
  std::vector<ArtPolygon> parts_;
  std::string source_;
};

}  // namespace engine
