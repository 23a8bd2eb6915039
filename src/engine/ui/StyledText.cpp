/*
 * Draws a label as up to two text commands: a shadow, then the face over it. Both come from one
 * TextCommand result, so they share line breaks, size and letter case.
 */
#include "engine/ui/StyledText.h"

namespace engine {
namespace {
// Only ASCII letters change case: the renderer owns everything beyond that.
std::string ChangeCase(std::string s, StyledText::LetterCase mode) {
  // Bytes of multi-byte UTF-8 characters are all above the ASCII range, so a bytewise pass leaves
  // them intact.
  for (char& ch : s) {
    if (mode == StyledText::LetterCase::Upper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (mode == StyledText::LetterCase::Lower && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return s;
}
}  // namespace

void StyledText::AppendDraw(const UiDrawContext& context, std::vector<DrawCommand>& out) const {
  if (text.empty() || maxVisibleCharacters == 0) return;
  DrawCommand face = TextCommand(context, color);
  if (letterCase != LetterCase::AsWritten) face.text = ChangeCase(face.text, letterCase);
  if (shadowColor.a > 0) {
    DrawCommand shadow = face;
    // ApplyVector leaves out translation, so the offset turns and scales with the label.
    shadow.centre = face.centre + context.frame.toScreen.ApplyVector(shadowOffset);
    shadow.color = Faded(shadowColor, context.alpha);
    shadow.outlineColor = Color::Clear();
    shadow.outlineWidth = 0;
    out.push_back(std::move(shadow));
  }
  out.push_back(std::move(face));
}

}  // namespace engine
