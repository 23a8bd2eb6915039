#pragma once

#include <cstdint>

// Size of the platform a game is played on; stored as "GroundModeSelect" = value + 1.
enum class GroundMode : int32_t { Normal = 0, Small = 1 };
