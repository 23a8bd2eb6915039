/*
 * Checks how text is split into lines, first in the line breaker alone and then in a label that is
 * drawn. The first two tests measure each character as one unit, so widths and expected lines can
 * be counted by hand without a font. The last test runs a real engine and canvas, and reads the
 * text out of the draw commands to compare it with the label's own lines. It then reveals the
 * message step by step to show that the breaks stay put.
 */
#include "engine/ui/LineBreaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/device/Screen.h"
#include "engine/draw/DrawList.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/UiDrawBuilder.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/Utf8.h"

using engine::LineBreaker;

namespace {

// Every character one unit wide, so widths are character counts.
float Characters(std::string_view text) { return static_cast<float>(engine::Utf8::Length(text)); }

using Lines = std::vector<std::string>;

}  // namespace

TEST(LineBreakerTest, WrapsEnglishByWordsAndJapaneseByCharactersWithItsRules) {
  struct Case {
    const char* what;
    const char* text;
    float width;
    Lines lines;
  };
  // Where a rule forbids a break, the character before it moves down too. At width 5 the fifth
  // kana could end the line, but the full stop would then start the next, so both go down
  // together. In the bracket case the closing bracket pulls a kana down in the same way, leaving a
  // line of two.
  const Case cases[] = {
      {"fits", "Please update", 20, {"Please update"}},
      {"between words, spaces dropped", "Please update to the latest version.", 14,
       {"Please update", "to the latest", "version."}},
      {"word longer than the line", "Supercalifragilistic", 8, {"Supercal", "ifragili", "stic"}},
      {"explicit breaks kept", "Hold to\nrotate", 20, {"Hold to", "rotate"}},
      {"Japanese by characters", "最新版へのアップデート", 5, {"最新版への", "アップデー", "ト"}},
      {"no small kana or long mark at a line start", "アップデートをお願い", 3, {"アップ", "デート", "をお願", "い"}},
      {"no closing punctuation at a line start", "ありがとう。またね", 5, {"ありがと", "う。またね"}},
      {"no opening bracket at a line end", "今日は「晴れ」です", 3, {"今日は", "「晴", "れ」で", "す"}},
      {"mixed scripts break at the seam", "Critter Stackで遊ぼう", 13, {"Critter Stack", "で遊ぼう"}},
      {"empty", "", 10, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LineBreaker::Wrap(c.text, c.width, Characters), c.lines);
  }
}

TEST(LineBreakerTest, NoLineIsWiderThanTheWidthUnlessOneCharacterIs) {
  const std::string text =
      "お手数おかけしますが最新版へのアップデートをお願いいたします。Your progress cannot be saved in /home/someone/.local/share/critterstack.";
  // Width 1 is the hard case: a line holds a single character, so the rules about line starts have
  // to give way, and the loop must still get through the text.
  for (float width : {1.0f, 2.0f, 5.0f, 9.0f, 17.0f, 40.0f}) {
    SCOPED_TRACE(width);
    std::string joined;
    for (const std::string& line : LineBreaker::Wrap(text, width, Characters)) {
      EXPECT_LE(Characters(line), std::max(width, 1.0f)) << line;
      joined += line;
    }
    // Only spaces at the breaks go missing.
    std::string spaceless = text;
    std::erase(spaceless, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, spaceless);
  }
}

namespace {

// Returns the first text command, which is enough while the canvas holds a single label. It gives
// an empty string if no text is drawn.
std::string DrawnText() {
  engine::DrawList list;
  engine::UiDrawBuilder::Append(list);
  for (const engine::DrawCommand& c : list.commands) {
    if (c.kind == engine::DrawCommand::Kind::Text) return c.text;
  }
  return {};
}

}  // namespace

// A label breaks its own lines (the renderer only draws them) and a message being typed out keeps
// the breaks of the whole message, so no word jumps to the next line as it grows.
TEST(LineBreakerTest, AWrappedLabelDrawsItsLinesAndATypedMessageNeverReflows) {
  engine::Runtime runtime;
  engine::Screen::Set(750, 1334, 326, {0, 0, 750, 1334});  // one canvas unit per pixel
  engine::Engine engine;
  engine::GameObject* canvas = engine::UiFactory::CreateCanvas(engine.scenes().active());
  const std::string message = "Watching the video ad will give you five more changes for each of your next games.";
  engine::Text* label = engine::UiFactory::CreateText(canvas, "Label", message, {{0.5f, 0.5f}, {}, {300, 400}}, 30);
  label->wordWrap = true;

  const std::string whole = DrawnText();
  // At least two breaks are needed, or the growing message below would have no line end to cross.
  ASSERT_GT(std::count(whole.begin(), whole.end(), '\n'), 1) << whole;
  EXPECT_EQ(whole, engine::TextLayout::Join(label->shownLines()));
  for (const std::string& line : label->shownLines()) {
    EXPECT_LE(engine::TextMetrics::Current().LineWidth(line, 30, false), 300) << line;
  }
  // The message is plain ASCII, so its byte count is also its character count.
  for (int shown = 1; shown <= static_cast<int>(message.size()); ++shown) {
    label->maxVisibleCharacters = shown;
    const std::string typed = DrawnText();
    // The typed part must be a prefix of the whole, line breaks included. If a word began on the
    // upper line and moved down once it no longer fitted, an earlier step would lack the break and
    // fail here.
    EXPECT_EQ(whole.compare(0, typed.size(), typed), 0) << shown << ": " << typed;
  }
}
