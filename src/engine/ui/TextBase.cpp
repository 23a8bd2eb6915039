/*
 * Decides a label's font size and line breaks, then packs them into a draw command. The size comes
 * first: OwnFontSizeIn shrinks to the rect, ShownFontSizeIn lowers that to the group's size, and
 * LinesIn breaks the text at the result. Measuring happens in canvas pixels (units times canvas
 * scale) and is divided back to canvas units. Two mutable memos keep the last fit and the last
 * lines, so const calls write to them and an unchanged label is not measured again.
 */
#include "engine/ui/TextBase.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontSizeGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/Utf8.h"

namespace engine {

TextBase::TextBase() {
  color = UiStyle::kText;
  raycastTarget = false;
}

std::string TextBase::visibleText() const {
  // Tested before the cast, since a negative count would become a huge size_t.
  if (maxVisibleCharacters < 0) return text;
  return Utf8::Prefix(text, static_cast<size_t>(maxVisibleCharacters));
}

Vec2 TextBase::RectSize() const {
  UiFrame frame;
  if (!RectTransform::FrameOf(gameObject(), frame)) return {};
  return frame.size();
}

float TextBase::CanvasScale() const {
  const Canvas* canvas = RectTransform::CanvasOf(gameObject());
  return canvas ? canvas->scaleFactor() : 1.0f;
}

// The outline is drawn around the glyphs, so it needs room inside the rect too.
Vec2 TextBase::TextBox(Vec2 rectSize) const {
  const float outline = outlineColor.a > 0 ? 2 * outlineWidth : 0;
  // An outline of width 2 takes 4 off each dimension: a 100 x 40 rect leaves 96 x 36 for glyphs.
  return {std::max(0.0f, rectSize.x - outline), std::max(0.0f, rectSize.y - outline)};
}

float TextBase::OwnFontSizeIn(Vec2 rectSize, float canvasScale) const {
  if (!shrinkToFit || text.empty() || canvasScale <= 0) return fontSize;
  const Vec2 box = TextBox(rectSize);
  FitMemo& memo = fitMemo_;
  // Every label setting passed to FittingSize must be compared here, or a change to it would keep
  // showing the old size. The outline is covered through box.
  if (memo.text != text || memo.fontSize != fontSize || memo.minFontSize != minFontSize || memo.scale != canvasScale ||
      memo.box != box || memo.bold != bold || memo.wrap != wordWrap) {
    memo = {text, fontSize, minFontSize, canvasScale, box, bold, wordWrap, 0};
    // At canvas scale 2 a fontSize of 40 is tried as 80 pixels; if 61 pixels is what fits, 30.5 is
    // stored.
    memo.fitted = TextLayout::FittingSize(text, fontSize * canvasScale, bold, box * canvasScale, wordWrap,
                                          minFontSize * canvasScale) /
                  canvasScale;
  }
  return memo.fitted;
}

float TextBase::ShownFontSizeIn(Vec2 rectSize, float canvasScale) const {
  const float own = OwnFontSizeIn(rectSize, canvasScale);
  // A shared size of 0 or less counts as none, and the label keeps its own.
  const float shared = sizeGroup ? sizeGroup->SharedSize() : 0;
  return shared > 0 ? std::min(own, shared) : own;
}

// Returns a reference into linesMemo_, which the next call with other inputs overwrites; use it at
// once or copy it, as shownLines does. A width of 0 means no wrapping.
const std::vector<std::string>& TextBase::LinesIn(float size, Vec2 rectSize, float canvasScale) const {
  const float width = wordWrap ? TextBox(rectSize).x : 0;
  LinesMemo& memo = linesMemo_;
  if (memo.text != text || memo.fontSize != size || memo.width != width || memo.scale != canvasScale ||
      memo.bold != bold || memo.wrap != wordWrap) {
    memo = {text, size, width, canvasScale, bold, wordWrap, {}};
    memo.lines = TextLayout::Lines(text, size * canvasScale, bold, width * canvasScale);
  }
  return memo.lines;
}

float TextBase::OwnFontSize() const { return OwnFontSizeIn(RectSize(), CanvasScale()); }

float TextBase::shownFontSize() const { return ShownFontSizeIn(RectSize(), CanvasScale()); }

std::vector<std::string> TextBase::shownLines() const {
  const Vec2 rect = RectSize();
  const float scale = CanvasScale();
  return LinesIn(ShownFontSizeIn(rect, scale), rect, scale);
}

Vec2 TextBase::shownTextSize() const {
  const Vec2 rect = RectSize();
  const float scale = CanvasScale();
  const float size = ShownFontSizeIn(rect, scale);
  return TextLayout::BlockSize(LinesIn(size, rect, scale), size * scale, bold) * (1 / scale);
}

// Ignores shrinking and the size group, and adds back the outline room that TextBox takes away. It
// bypasses the memos, so each call measures afresh.
Vec2 TextBase::preferredTextSize() const {
  const Vec2 rect = RectSize();
  const float scale = CanvasScale();
  const float width = wordWrap ? TextBox(rect).x * scale : 0;
  const float outline = outlineColor.a > 0 ? 2 * outlineWidth : 0;
  const Vec2 block = TextLayout::BlockSize(TextLayout::Lines(text, fontSize * scale, bold, width), fontSize * scale, bold);
  return block * (1 / scale) + Vec2{outline, outline};
}

DrawCommand TextBase::TextCommand(const UiDrawContext& context, Color fill) const {
  DrawCommand command = Quad(context, context.frame.localRect, DrawCommand::Kind::Text);
  const float scale = context.frame.toScreen.scaleY();
  const Vec2 rect = context.frame.size();
  // Layout is measured at the canvas's own scale, so a card growing open never reflows its text.
  const float canvasScale = (wordWrap || shrinkToFit || sizeGroup) ? CanvasScale() : 1.0f;
  // Two scales are at work: canvasScale for measuring, and the frame's own scale, which includes
  // any animation, for the drawn size and outline below.
  const float size = ShownFontSizeIn(rect, canvasScale);
  if (wordWrap) {
    const std::vector<std::string>& lines = LinesIn(size, rect, canvasScale);
    // The lines always come from the whole text; a partial count only cuts them, and Visible takes
    // it in bytes, hence visibleText().size().
    command.text = maxVisibleCharacters < 0 ? TextLayout::Join(lines)
                                            : TextLayout::Visible(text, lines, visibleText().size());
  } else {
    command.text = visibleText();
  }
  command.fontSize = size * scale;
  command.align = alignment;
  command.color = Faded(fill, context.alpha);
  command.bold = bold;
  if (outlineWidth > 0 && outlineColor.a > 0) {
    command.outlineColor = Faded(outlineColor, context.alpha);
    command.outlineWidth = outlineWidth * scale;
  }
  return command;
}

void TextBase::AppendDraw(const UiDrawContext& context, std::vector<DrawCommand>& out) const {
  if (text.empty() || maxVisibleCharacters == 0) return;
  out.push_back(TextCommand(context, color));
}

}  // namespace engine
