#pragma once

#include <string>

#include "engine/draw/DrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiStyle.h"

namespace engine {

// What every text label shares: UTF-8 text laid out inside the element's rect by the renderer.
// Labels do not take pointer hits unless asked to, so captions over the play field never block it.
class TextBase : public Graphic {
 public:
  TextBase();

  std::string text;
  float fontSize = UiStyle::kBodySize;  // canvas units; scaled with the element
  TextAlign alignment = TextAlign::MiddleCenter;
  Color outlineColor = Color::Clear();
  float outlineWidth = 0;  // canvas units; 0 = none
  bool bold = false;
  // Long lines break between words (anywhere between CJK characters) to fit the element's width.
  bool wordWrap = false;
  // Characters shown from the start of `text`; negative = all. The typewriter drives it, so
  // `text` always holds the whole message.
  int maxVisibleCharacters = -1;

  std::string visibleText() const;

  void AppendDraw(const UiDrawContext& context, std::vector<DrawCommand>& out) const override;

 protected:
  DrawCommand TextCommand(const UiDrawContext& context, Color fill) const;
};

}  // namespace engine
