#pragma once

#include <cstdint>

// Phase of the first touch in a frame. The phases carry the engine's touch phase values; None is
// kept apart (99) so that it can never be mistaken for a phase.
enum class TouchInfo : int32_t {
  None = 99,
  Began = 0,
  Moved = 1,
  Stationary = 2,
  Ended = 3,
  Canceled = 4,
};
