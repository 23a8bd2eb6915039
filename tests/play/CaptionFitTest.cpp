/*
 * Measures button captions as the game's fonts would draw them and checks that they stay within
 * their buttons. The test boots the game for each mix of device, language and rotate mode, first
 * looking at the play controls and then ending the game to look at the end menu. Caption turns a
 * button's name into a measured text block and the button's rectangle, and ExpectInside compares
 * the two. The fonts must be current before the game boots, so that its layout uses them too.
 */
#include <optional>
#include <string>
#include <vector>

#include "core/SettingsKeys.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/TextMetrics.h"
#include "play/GameSceneHarness.h"
#include "platform/sdl/FontTextMetrics.h"
#include "platform/sdl/TextRenderer.h"

namespace {

// The game's fonts lay the text out for this test, as they do in the game.
struct GameFonts {
  // The current metrics are a shared pointer to a member of this object, so the destructor clears
  // it before that member goes away.
  GameFonts() { engine::TextMetrics::SetCurrent(&metrics); }
  ~GameFonts() { engine::TextMetrics::SetCurrent(nullptr); }
  platform::FontTextMetrics metrics;
  platform::TextRenderer renderer{nullptr};
};

// A caption as drawn: its size on screen and the pixel block its lines take in the renderer.
struct DrawnCaption {
  // The size the layout settled on, before screen scaling; block and button are in screen
  // coordinates.
  float fontSize = 0;
  engine::Rect block;
  engine::Rect button;
};

// Gives nothing when the button is not found, its caption is inactive or has no frame, so callers
// must test the result. The button must have a child called Text with a Text component.
std::optional<DrawnCaption> Caption(GameFonts& fonts, const char* buttonName) {
  engine::GameObject* button = engine::GameObject::Find(buttonName);
  if (!button) return std::nullopt;
  auto* caption = button->FindChild("Text")->GetComponent<engine::Text>();
  engine::UiFrame frame;
  if (!caption->gameObject().activeInHierarchy() || !engine::RectTransform::FrameOf(caption->gameObject(), frame)) {
    return std::nullopt;
  }
  platform::TextRenderer::Style style;
  // The layout size is scaled to the screen here, otherwise the measured block could not be
  // compared with the button's screen rectangle.
  style.fontSize = caption->shownFontSize() * frame.toScreen.scaleY();
  style.bold = caption->bold;
  const engine::Vec2 size = fonts.renderer.Measure(engine::TextLayout::Join(caption->shownLines()), style);
  const engine::Rect r = frame.ScreenBounds();
  // The block is placed around the middle of the caption's frame, so text larger than the frame
  // sticks out equally on opposite sides.
  const engine::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  return DrawnCaption{caption->shownFontSize(),
                      {centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y},
                      button->GetComponent<engine::RectTransform>()->ScreenRect()};
}

void ExpectInside(const DrawnCaption& c, const char* name) {
  EXPECT_GE(c.block.x, c.button.x) << name;
  EXPECT_GE(c.block.y, c.button.y) << name;
  EXPECT_LE(c.block.x + c.block.width, c.button.x + c.button.width) << name;
  EXPECT_LE(c.block.y + c.block.height, c.button.y + c.button.height) << name;
}

}  // namespace

// In both languages and either rotate mode, every caption of the play controls and of the end
// menu lies inside its button, and the captions of one row show at one size.
TEST_F(GameSceneTest, CaptionsFitTheirButtonsAndARowSharesOneSize) {
  GameFonts fonts;
  // Captions in one inner list must share a size; a list of one name only has its fit checked.
  const std::vector<std::vector<const char*>> endRows = {{"RetryButton"}, {"BackButton2"},
                                                         {"ShareButton", "ReviewButton"}, {"ShowLeaderboardButton"}};
  for (const char* device : {"desktop", "iphone-x", "ipad"}) {
    for (const char* language : {"en", "ja"}) {
      for (int rotateMode : {1, 2}) {
        SCOPED_TRACE(std::string(device) + " " + language + " rotate mode " + std::to_string(rotateMode));
        Boot({device, language, 1, GroundMode::Normal, [rotateMode] {
                WriteSetting(SettingsKeys::RotateModeSelect, rotateMode);
              }});
        ASSERT_TRUE(WaitForTopAnimal());
        const auto rotate = Caption(fonts, rotateMode < 2 ? "RotateButton2" : "RotateButtonLongTap");
        const auto change = Caption(fonts, "ChangeAnimalButton");
        ASSERT_TRUE(rotate && change);
        ExpectInside(*rotate, "rotate");
        ExpectInside(*change, "change");
        EXPECT_FLOAT_EQ(rotate->fontSize, change->fontSize);

        director().RunGameOverAction();
        // Gives the end menu time to come in, as hidden captions would yield no measurement.
        RunFor(1.5);
        for (const auto& row : endRows) {
          std::vector<float> sizes;
          for (const char* name : row) {
            const auto caption = Caption(fonts, name);
            ASSERT_TRUE(caption) << name;
            ExpectInside(*caption, name);
            // Collected only after the assertion, so front() below has a value for each of these
            // rows.
            sizes.push_back(caption->fontSize);
          }
          EXPECT_EQ(sizes, std::vector<float>(sizes.size(), sizes.front())) << row.front();
        }
      }
    }
  }
}
