#pragma once

#include "engine/ui/TextBase.h"

namespace engine {

// The styled text label of the UI kit: a label with a drop shadow and letter-case options on top
// of what every label has. Titles and speech balloons use it; a typewriter can drive it.
class StyledText final : public TextBase {
 public:
  enum class LetterCase { AsWritten, Upper, Lower };

  Color shadowColor = Color::Clear();  // transparent = no shadow
  Vec2 shadowOffset{3, -4};            // canvas units
  LetterCase letterCase = LetterCase::AsWritten;

  void AppendDraw(const UiDrawContext& context, std::vector<DrawCommand>& out) const override;
};

}  // namespace engine
