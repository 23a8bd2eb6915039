#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/draw/DrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiStyle.h"

namespace engine {

class FontSizeGroup;

// What every text label shares: UTF-8 text laid out inside the element's rect. Where lines break
// and how large the text shows is decided here (TextLayout), and the renderer draws those lines.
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
  // Long lines break inside the rect's width: English between words, Japanese between characters
  // by its line-breaking rules (LineBreaker).
  bool wordWrap = false;
  // The text shows smaller (never larger) than fontSize when it would not fit the rect otherwise.
  bool shrinkToFit = false;
  float minFontSize = UiStyle::kMinFontSize;
  // Labels that show at one size with this one (a row of button captions); null: on its own.
  std::shared_ptr<FontSizeGroup> sizeGroup;
  // Characters shown from the start of `text`; negative = all. The typewriter drives it, so
  // `text` always holds the whole message.
  int maxVisibleCharacters = -1;

  std::string visibleText() const;
  // The size the label shows at: fontSize, or less where it must shrink or its group shows smaller.
  float shownFontSize() const;
  // The size it would show at on its own, its group aside.
  float OwnFontSize() const;
  // The whole text's lines as shown, and the size of their block (canvas units).
  std::vector<std::string> shownLines() const;
  Vec2 shownTextSize() const;
  // The block the whole text would take at fontSize, wrapped to the rect's width when wordWrap:
  // the room to give the label so nothing shrinks.
  Vec2 preferredTextSize() const;

  void AppendDraw(const UiDrawContext& context, std::vector<DrawCommand>& out) const override;

 protected:
  DrawCommand TextCommand(const UiDrawContext& context, Color fill) const;

 private:
  // Measured in pixels of the label's canvas, as it is drawn, and converted back to canvas units.
  struct FitMemo {
    std::string text;
    float fontSize = -1, minFontSize = 0, scale = 0;
    Vec2 box{};
    bool bold = false, wrap = false;
    float fitted = 0;
  };
  struct LinesMemo {
    std::string text;
    float fontSize = -1, width = 0, scale = 0;
    bool bold = false, wrap = false;
    std::vector<std::string> lines;
  };

  float OwnFontSizeIn(Vec2 rectSize, float canvasScale) const;
  float ShownFontSizeIn(Vec2 rectSize, float canvasScale) const;
  const std::vector<std::string>& LinesIn(float size, Vec2 rectSize, float canvasScale) const;
  Vec2 TextBox(Vec2 rectSize) const;
  Vec2 RectSize() const;
  float CanvasScale() const;

  mutable FitMemo fitMemo_;
  mutable LinesMemo linesMemo_;
};

}  // namespace engine
