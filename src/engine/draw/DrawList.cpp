/*
 * Compares two frames with a small tolerance for placement and exact equality for the rest,
 * stopping at the first difference.
 */
#include "engine/draw/DrawList.h"

#include <cmath>

namespace engine {
namespace {

bool Close(Vec2 a, Vec2 b) {
  return std::fabs(a.x - b.x) <= DrawList::kPixelTolerance && std::fabs(a.y - b.y) <= DrawList::kPixelTolerance;
}

}  // namespace

bool DrawList::CommandLooksLike(const DrawCommand& a, const DrawCommand& b) {
  if (!Close(a.centre, b.centre) || !Close(a.size, b.size)) return false;
  // The remainder folds the difference into -180 to 180, so 359.98 and 0.01 degrees count as 0.03
  // apart, not 359.97.
  if (std::fabs(std::remainder(a.rotation - b.rotation, 360.0f)) > DrawList::kDegreeTolerance) return false;
  // Everything else is compared exactly, with the placement copied over.
  DrawCommand placed = b;
  placed.centre = a.centre;
  placed.size = a.size;
  placed.rotation = a.rotation;
  return placed == a;
}

bool DrawList::LooksLike(const DrawList& other) const {
  // The command counts must match before the loop, which uses one index for both vectors.
  if (width != other.width || height != other.height || !(clearColor == other.clearColor) ||
      commands.size() != other.commands.size()) {
    return false;
  }
  for (size_t i = 0; i < commands.size(); ++i) {
    if (!CommandLooksLike(commands[i], other.commands[i])) return false;
  }
  return true;
}

}  // namespace engine
