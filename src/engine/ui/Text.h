#pragma once

#include "engine/ui/TextBase.h"

namespace engine {

// The plain text label.
class Text final : public TextBase {};

}  // namespace engine
