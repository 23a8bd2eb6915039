#include "engine/ui/TextBase.h"

#include "engine/ui/Utf8.h"

namespace engine {

TextBase::TextBase() {
  color = UiStyle::kText;
  raycastTarget = false;
}

std::string TextBase::visibleText() const {
  if (maxVisibleCharacters < 0) return text;
  return Utf8::Prefix(text, static_cast<size_t>(maxVisibleCharacters));
}

DrawCommand TextBase::TextCommand(const UiDrawContext& context, Color fill) const {
  DrawCommand command = Quad(context, context.frame.localRect, DrawCommand::Kind::Text);
  const float scale = context.frame.toScreen.scaleY();
  command.text = visibleText();
  command.fontSize = fontSize * scale;
  command.align = alignment;
  command.color = Faded(fill, context.alpha);
  command.bold = bold;
  if (wordWrap) {
    command.wrapWidth = context.frame.localRect.width * scale;
    if (command.text.size() != text.size()) command.layoutText = text;
  }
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
