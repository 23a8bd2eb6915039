/*
 * Draws a full screen with a headless renderer and checks the resulting pixels, first plain and
 * then with an alert half open. Each frame goes from the UI into a draw list, through the renderer
 * and back as an image. The plain frame is kept, because the dimming check compares the second
 * frame with it. Positions come from the UI's own rectangles or from hand-worked points, and small
 * helpers turn them into pixel lookups. Thresholds are loose enough to allow for smoothed edges
 * and rounding.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include "UiTestFixture.h"
#include "core/KbPanelFactory.h"
#include "core/KbPopUp.h"
#include "core/KbSimpleAlert.h"
#include "core/LocalizeManager.h"
#include "engine/device/Device.h"
#include "engine/draw/DrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/StyledText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawBuilder.h"
#include "platform/headless/HeadlessRenderer.h"

using namespace engine;

namespace {

struct Rgb {
  int r, g, b;
};

// y counts up from the bottom, like the UI.
Rgb At(const platform::RgbaImage& img, Vec2 p) {
  // Image rows count down from the top, so y = 0 reads the last row, height - 1. Fractions are cut
  // off, and the point must lie inside the image because nothing here checks it.
  const int x = static_cast<int>(p.x), y = img.height - 1 - static_cast<int>(p.y);
  const uint8_t* px = img.at(x, y);
  return {px[0], px[1], px[2]};
}

int Brightness(Rgb c) { return c.r + c.g + c.b; }

// Pixels in the rect that are much darker than the panel: glyphs of dark text.
int DarkPixels(const platform::RgbaImage& img, Rect r) {
  int count = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      // Brightness is the sum of three channels and runs from 0 to 765, so 300 is well below the
      // middle.
      if (Brightness(At(img, {static_cast<float>(x), static_cast<float>(y)})) < 300) ++count;
    }
  }
  return count;
}

}  // namespace

// Renders a title-like screen with an alert halfway through its opening and checks what landed.
TEST_F(UiTest, RendersLabelsPictureAndAPopupMidAnimation) {
  // Here the scale is 540 / 750 = 0.72 pixels per unit, limited by the width.
  UseScreen(540, 1170);
  // Set before LoadAppLanguage is called further down, so that the call runs with Japanese as the
  // system language.
  Device::SetSystemLanguage("ja");
  // The sky is created first so that the rest of the screen is drawn over it.
  Image* sky = UiFactory::CreateStretched(canvas, "Sky")->gameObject().AddComponent<Image>();
  sky->gradient = true;
  sky->color = UiStyle::kSkyBottom;
  sky->gradientTopColor = UiStyle::kSkyTop;
  UiFactory::CreateStyledText(canvas, "Title", "Critter Stack", {{0.5f, 1}, {0, -160}, {700, 120}});
  Text* japanese = UiFactory::CreateText(canvas, "Japanese", "どうぶつをつもう", {{0.5f, 1}, {0, -300}, {600, 80}});
  Text* english = UiFactory::CreateText(canvas, "English", "Stack the animals", {{0.5f, 1}, {0, -400}, {600, 80}});
  Image* picture = UiFactory::CreateImage(canvas, "Animal", {{0.5f, 0.5f}, {0, 80}, {260, 260}});
  picture->sprite = "animals/animal3.svg";
  UiFactory::CreateButton(canvas, "Play", "Play", {{0.5f, 0}, {0, 300}, UiStyle::kButtonSize});
  UiFactory::CreateSlider(canvas, "Volume", {{0.5f, 0}, {0, 180}, UiStyle::kSliderSize}, 0, 10)->SetValue(6);
  UiFactory::CreateInputField(canvas, "Field", "Enter text here ʕ •ᴥ• ʔ", {{0.5f, 0}, {0, 90}, UiStyle::kFieldSize});
  Step();

  platform::HeadlessRenderer renderer;
  DrawList before;
  // The list has the same size as the screen set above, so UI positions and image pixels match one
  // to one.
  before.width = 540;
  before.height = 1170;
  UiDrawBuilder::Append(before);
  renderer.Draw(before);
  const platform::RgbaImage plain = renderer.CaptureFrame();
  // The pixel lookups below need a real image, so an empty capture ends the test here.
  ASSERT_FALSE(plain.empty());
  EXPECT_GT(DarkPixels(plain, japanese->rectTransform()->ScreenRect()), 50);
  EXPECT_GT(DarkPixels(plain, english->rectTransform()->ScreenRect()), 50);
  // The picture covers the sky at its centre.
  const Rect pictureRect = picture->rectTransform()->ScreenRect();
  const Vec2 pictureCentre{pictureRect.x + pictureRect.width / 2, pictureRect.y + pictureRect.height / 2};
  const Vec2 corner{5, 5};
  EXPECT_GT(std::abs(Brightness(At(plain, pictureCentre)) - Brightness(At(plain, {pictureCentre.x, 600}))), 20);

  KbSimpleAlert* alert = KbPanelFactory::CreateSimpleAlert(canvas);
  Step();
  LocalizeManager::Instance()->LoadAppLanguage();
  alert->Show("アップデートしてください", "Please update");
  engine.RunFor(0.1);
  KbPopUp* popUp = alert->GetComponent<KbPopUp>();
  // The card checks further down assume half size. If the opening animation changes its length or
  // curve, this stops the test before they give misleading results.
  ASSERT_NEAR(popUp->contents->transform().localScale.x, 0.5f, 0.01f);

  DrawList during;
  during.width = 540;
  during.height = 1170;
  UiDrawBuilder::Append(during);
  renderer.Draw(during);
  const platform::RgbaImage open = renderer.CaptureFrame();
  // When this variable is set, its value is the path where the second frame is written as a PNG
  // for viewing. The checks do not depend on it.
  const char* keep = std::getenv("CRITTER_UI_PREVIEW");
  if (keep) renderer.WritePng(keep);

  // The backdrop dims everything outside the card.
  EXPECT_LT(Brightness(At(open, corner)), Brightness(At(plain, corner)) - 40);
  // The card is half its size: its centre shows the panel colour, its full-size edge does not.
  const Vec2 centre{270, 585};
  const Rgb card = At(open, centre);
  // Style colours run from 0 to 1 and pixels from 0 to 255; 6 levels of tolerance cover rounding
  // and blending.
  EXPECT_NEAR(card.r, UiStyle::kPanel.r * 255, 6);
  EXPECT_NEAR(card.g, UiStyle::kPanel.g * 255, 6);
  const float pixelsPerUnit = 540.0f / 750.0f;
  // This point is 10 units inside the edge the card will have at full size. At half scale the card
  // reaches only a quarter of its full width from the centre, so the dimmed screen must show here.
  const Vec2 fullEdge{270 + (UiStyle::kAlertSize.x / 2 - 10) * pixelsPerUnit, 585};
  EXPECT_LT(Brightness(At(open, fullEdge)), Brightness(card) - 60);
}
