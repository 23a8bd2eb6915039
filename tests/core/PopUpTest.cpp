/*
 * Exercises the pop-up animation, the alert built on it and the layout of the alert's message.
 * KbPopUp scales its contents and switches the background panel, while KbSimpleAlert sets the
 * text, opens the pop-up and runs a callback on OK. Most checks depend on simulated time: some
 * states must hold right after a call, others only after the engine has run for the length of the
 * animation. The layout test at the end builds its own runtime and engine for each device and
 * compares drawn text with the card in screen pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/KbPanelFactory.h"
#include "core/KbPopUp.h"
#include "core/KbSimpleAlert.h"
#include "core/LocalizeManager.h"
#include "engine/device/Device.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/device/Haptics.h"
#include "engine/device/Input.h"
#include "engine/device/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/device/DeviceProfile.h"
#include "engine/draw/DrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/UiDrawBuilder.h"
#include "engine/ui/UiStyle.h"
#include "platform/sdl/FontTextMetrics.h"
#include "platform/sdl/TextRenderer.h"
#include "title/TitleManager.h"

using namespace engine;

namespace {

class PopUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Device::SetSystemLanguage("en");
    canvas = UiFactory::CreateCanvas(engine.scenes().active());
    alert = KbPanelFactory::CreateSimpleAlert(canvas);
    popUp = alert->GetComponent<KbPopUp>();
    // The first frame lets the new components wake and start before a test calls them.
    engine.Step();
  }
  float ContentsScale() const { return popUp->contents->transform().localScale.x; }
  bool BackgroundActive() const { return popUp->backgroundPanel->activeSelf(); }
  float BackdropAlpha() const { return popUp->backgroundPanel->GetComponent<Image>()->color.a; }

  Runtime runtime;
  Engine engine;
  // The scene owns these objects; the pointers only borrow them and are valid while the engine
  // lives.
  GameObject* canvas = nullptr;
  KbSimpleAlert* alert = nullptr;
  KbPopUp* popUp = nullptr;
};

}  // namespace

TEST_F(PopUpTest, OpeningGrowsTheContentsLinearlyToTheirFinalScale) {
  struct Case {
    std::string name;
    // A plain function pointer suffices because the lambdas capture nothing; the pop-up is passed
    // in.
    void (*open)(KbPopUp&);
    float finalScale;
    float seconds;
  };
  // The first argument is the final scale and the second the duration, with defaults of 1 and 0.2
  // s. In the last row the scale is 0.25 after 0.25 s and 0.5 after 0.5 s.
  const std::vector<Case> cases = {
      {"PopUp()", [](KbPopUp& p) { p.PopUp(); }, 1.0f, 0.2f},
      {"PopUp(0.75)", [](KbPopUp& p) { p.PopUp(0.75f); }, 0.75f, 0.2f},
      {"PopUp(0.5, 0.5)", [](KbPopUp& p) { p.PopUp(0.5f, 0.5f); }, 0.5f, 0.5f},
  };
  for (const auto& c : cases) {
    c.open(*popUp);
    EXPECT_TRUE(BackgroundActive()) << c.name;
    EXPECT_TRUE(popUp->contents->activeSelf()) << c.name;
    // Read before any frame has run: opening itself sets the scale to zero, so the contents never
    // flash at their old size. From the second row on, the pop-up is still open from the row
    // before.
    EXPECT_FLOAT_EQ(ContentsScale(), 0) << c.name;
    engine.RunFor(c.seconds / 2);
    EXPECT_NEAR(ContentsScale(), c.finalScale / 2, 0.01f) << c.name;  // linear: halfway at half time
    engine.RunFor(c.seconds / 2);
    EXPECT_FLOAT_EQ(ContentsScale(), c.finalScale) << c.name;
    EXPECT_FLOAT_EQ(popUp->contents->transform().localScale.y, c.finalScale) << c.name;
    // Runs past the end to show that the scale neither overshoots nor drifts once it is reached.
    engine.RunFor(0.1);
    EXPECT_FLOAT_EQ(ContentsScale(), c.finalScale) << c.name;
  }
}

TEST_F(PopUpTest, CloseDropsTheBackgroundAtOnceAndShrinksTheContents) {
  popUp->PopUp();
  // Longer than the 0.2 s opening, so closing starts from scale 1. It takes 0.1 s, which puts the
  // scale at 0.5 after 0.05 s.
  engine.RunFor(0.3);
  popUp->Close();
  EXPECT_FALSE(BackgroundActive());  // same frame, before any tween step
  EXPECT_TRUE(popUp->contents->activeSelf());
  engine.RunFor(0.05);
  EXPECT_NEAR(ContentsScale(), 0.5f, 0.01f);
  engine.RunFor(0.05);
  EXPECT_FLOAT_EQ(ContentsScale(), 0);
  EXPECT_TRUE(popUp->contents->activeSelf());  // stays active at scale 0
}

TEST_F(PopUpTest, CloseDuringTheOpeningStillEndsClosed) {
  popUp->PopUp();
  engine.RunFor(0.05);
  popUp->Close();
  // Closing comes a quarter of the way into the opening, which had 0.15 s left. Waiting 0.3 s
  // outlasts both animations, so an opening that was not stopped would have brought the scale back
  // to 1.
  engine.RunFor(0.3);
  EXPECT_FLOAT_EQ(ContentsScale(), 0);
}

TEST_F(PopUpTest, OpeningAgainReplaysFromNothingAndRestartsTheBackdrop) {
  popUp->PopUp();
  engine.RunFor(0.3);
  EXPECT_NEAR(BackdropAlpha(), UiStyle::kBackdrop.a, 1e-4);
  popUp->PopUp();
  EXPECT_FLOAT_EQ(ContentsScale(), 0);
  engine.Step();
  EXPECT_LT(BackdropAlpha(), UiStyle::kBackdrop.a / 2);  // the fade-in started over
  engine.RunFor(0.2);
  EXPECT_FLOAT_EQ(ContentsScale(), 1);
  EXPECT_NEAR(BackdropAlpha(), UiStyle::kBackdrop.a, 1e-4);
}

TEST_F(PopUpTest, ShowNoPopUpOpensAtFullSizeAtOnce) {
  popUp->ShowNoPopUp();
  EXPECT_TRUE(BackgroundActive());
  EXPECT_FLOAT_EQ(ContentsScale(), 1);
  // Time passes so that a leftover animation would get the chance to change the scale.
  engine.RunFor(0.3);
  EXPECT_FLOAT_EQ(ContentsScale(), 1);
}

TEST_F(PopUpTest, EveryOpeningAndClosingGivesTheButtonHaptic) {
  popUp->PopUp();
  popUp->ShowNoPopUp();
  popUp->Close();
  // One for each of the three calls above; the frame run in SetUp adds none.
  EXPECT_EQ(Haptics::PlayedCount(HapticFeedback::Selection), 3);
}

TEST_F(PopUpTest, AlertOpensSmallerOnATablet) {
  struct Case {
    int width, height;
    float scale;
  };
  // The tablet size stands between two phones, so the last row also shows that the scale is chosen
  // anew at each Show() and not kept from the one before.
  const std::vector<Case> cases = {{1080, 2340, 1.0f}, {1536, 2048, 0.8f}, {750, 1334, 1.0f}};
  for (const auto& c : cases) {
    Screen::Set(c.width, c.height, 420, {0, 0, static_cast<float>(c.width), static_cast<float>(c.height)});
    alert->Show("こんにちは", "Hello");
    engine.RunFor(0.2);
    EXPECT_FLOAT_EQ(ContentsScale(), c.scale) << c.width << "x" << c.height;
  }
}

TEST_F(PopUpTest, AlertShowsJapaneseOnlyForJapanese) {
  struct Case {
    AppLanguage language;
    std::string shown;
  };
  const std::vector<Case> cases = {{AppLanguage::Japanese, "更新してください"}, {AppLanguage::English, "Please update"},
                                   {AppLanguage::Spanish, "Please update"},    {AppLanguage::Korean, "Please update"},
                                   {AppLanguage::Hantai, "Please update"}};
  for (const auto& c : cases) {
    // Show() picks the text when it is called, so the language must be set first; the label can
    // then be read without running a frame.
    LocalizeManager::Instance()->language = c.language;
    alert->Show("更新してください", "Please update");
    EXPECT_EQ(alert->titleText->text, c.shown) << LocalizeManager::appLanguageToString(c.language);
  }
}

TEST_F(PopUpTest, OkRunsTheCallbackFirstThenCloses) {
  std::vector<std::string> trace;
  // Close() hides the background at once, so what the callback sees tells whether it ran before or
  // after the closing.
  alert->Show("jp", "en", [&] { trace.push_back(BackgroundActive() ? "callback while open" : "callback after close"); });
  engine.RunFor(0.2);
  alert->OkButtonPressed();
  trace.push_back(BackgroundActive() ? "open" : "closed");
  EXPECT_EQ(trace, (std::vector<std::string>{"callback while open", "closed"}));

  // Showing without a callback drops the old one: OK then only closes.
  alert->Show("jp", "en");
  EXPECT_FALSE(alert->action);
  alert->OkButtonPressed();
  EXPECT_EQ(trace.size(), 2u);
  EXPECT_FALSE(BackgroundActive());
}

TEST_F(PopUpTest, ACallbackMayShowTheAlertAgain) {
  int second = 0;
  // The callback replaces the alert's own action while it is running. The action set by the inner
  // Show() has to survive the rest of the first OK, or the second press would leave the counter at
  // 0.
  alert->Show("jp", "first", [&] { alert->Show("jp", "second", [&] { ++second; }); });
  alert->OkButtonPressed();
  EXPECT_EQ(alert->titleText->text, "second");
  alert->OkButtonPressed();
  EXPECT_EQ(second, 1);
}

TEST_F(PopUpTest, TappingTheOkButtonOfABuiltAlertPressesOk) {
  int pressed = 0;
  alert->Show("jp", "en", [&] { ++pressed; });
  // Past the 0.2 s opening, so the button's rect is read at its final size.
  engine.RunFor(0.25);
  const Rect ok = popUp->contents->FindChild("OkButton")->GetComponent<RectTransform>()->ScreenRect();
  const Vec2 centre{ok.x + ok.width / 2, ok.y + ok.height / 2};
  // The backdrop covers the rest of the screen: a tap beside the card does nothing.
  Input::PointerDown({20, 20});
  // A frame runs after the press and another after the release, so the UI sees them as separate
  // events.
  engine.Step();
  Input::PointerUp({20, 20});
  engine.Step();
  EXPECT_EQ(pressed, 0);
  Input::PointerDown(centre);
  engine.Step();
  Input::PointerUp(centre);
  engine.Step();
  EXPECT_EQ(pressed, 1);
  EXPECT_FALSE(BackgroundActive());
}

namespace {

// The message of a shown alert as drawn: its draw command and the rect, in pixels, that the
// renderer's fonts give its lines (centred in the label, as the alert's label aligns).
struct DrawnMessage {
  DrawCommand command;
  Rect block;
};

// Finds the first drawn text equal to the message once spaces and line breaks are ignored, since
// wrapping puts breaks into it: "Please update" and "Please\nupdate" both compare as
// "Pleaseupdate". Returns nullopt when nothing matches.
std::optional<DrawnMessage> FindDrawnMessage(const std::string& message) {
  DrawList list;
  UiDrawBuilder::Append(list);
  std::string wanted = message;
  std::erase(wanted, ' ');
  for (const DrawCommand& c : list.commands) {
    std::string drawn = c.text;
    std::erase(drawn, ' ');
    std::erase(drawn, '\n');
    if (c.kind != DrawCommand::Kind::Text || drawn != wanted) continue;
    // Used only to measure, so it needs no renderer to draw with.
    platform::TextRenderer fonts(nullptr);
    platform::TextRenderer::Style style;
    style.fontSize = c.fontSize;
    style.bold = c.bold;
    const Vec2 size = fonts.Measure(c.text, style);
    // The command gives a centre while Rect holds a corner, so half the size is taken off: a
    // centre at x 100 and a width of 40 start the block at x 80.
    return DrawnMessage{c, {c.centre.x - size.x / 2, c.centre.y - size.y / 2, size.x, size.y}};
  }
  return std::nullopt;
}

}  // namespace

// Measured with the fonts the game draws with: every line of the message stays inside the card,
// away from its edges, however long the message and whichever the language and the screen.
TEST(SimpleAlertLayoutTest, TheCardHoldsItsWrappedMessageWithAMargin) {
  // This text has no spaces at all, so wrapping it cannot rely on breaking between words.
  const std::string longJp =
      "データを保存できません。フォルダ「/home/player/.local/share/critterstack」に書き込めるか、空き容量があるか確かめてください。";
  const std::string longEn =
      "Your progress cannot be saved. Check that the folder /home/player/.local/share/critterstack can be written "
      "and that the disk is not full.";
  struct Case {
    const char* device;
    const char* language;
    std::string message;
  };
  const Case cases[] = {
      {"ipad", "ja", TitleManager::kUpdateTextJp},  {"desktop", "en", TitleManager::kUpdateTextEn},
      {"desktop", "ja", TitleManager::kUpdateTextJp}, {"iphone-8", "en", longEn},
      {"ipad", "ja", longJp},                       {"iphone-x", "ja", longJp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + c.language + ": " + c.message);
    Runtime runtime;
    platform::FontTextMetrics fonts;
    TextMetrics::SetCurrent(&fonts);
    // The result is dereferenced directly, so each device name in the table must be one that
    // ByName knows.
    Device::Use(*DeviceProfile::ByName(c.device));
    Device::SetSystemLanguage(c.language);
    const Device& device = Device::Current();
    // The font metrics, device and screen are all in place before the canvas and the alert are
    // built, so the layout is made for this row's device.
    Screen::Set(device.screenWidth(), device.screenHeight(), device.dpi(), device.safeArea());
    Engine engine;
    GameObject* canvas = UiFactory::CreateCanvas(engine.scenes().active());
    KbSimpleAlert* alert = KbPanelFactory::CreateSimpleAlert(canvas);
    engine.Step();
    // The same message is given for both languages, so the search below looks for the right text
    // whichever one is chosen.
    alert->Show(c.message, c.message);
    engine.RunFor(0.3);

    const std::optional<DrawnMessage> drawn = FindDrawnMessage(c.message);
    ASSERT_TRUE(drawn.has_value());
    const KbPopUp* popUp = alert->GetComponent<KbPopUp>();
    const Rect card = popUp->contents->GetComponent<RectTransform>()->ScreenRect();
    const Rect ok = popUp->contents->FindChild("OkButton")->GetComponent<RectTransform>()->ScreenRect();
    // Turns the spacing from canvas units into screen pixels at the card's current scale: a
    // spacing of 10 with a factor of 2 and a pop-up scale of 0.8 would be 16 pixels.
    const float margin = UiStyle::kSpacing * canvas->GetComponent<Canvas>()->scaleFactor() *
                         popUp->contents->transform().localScale.x;
    const Rect& text = drawn->block;
    EXPECT_GE(text.x, card.x + margin);
    EXPECT_LE(text.x + text.width, card.x + card.width - margin);
    // Y grows upwards here, so this is the top edge of the text against the top of the card, and
    // the next check is its bottom edge against the top of the button.
    EXPECT_LE(text.y + text.height, card.y + card.height - margin);
    EXPECT_GE(text.y, ok.y + ok.height);  // above the button, not under it
    // At least one break must be drawn, so a message that fits on one line does not count as a
    // wrapping case.
    EXPECT_GT(std::count(drawn->command.text.begin(), drawn->command.text.end(), '\n'), 0);
    // The metrics object ends with this iteration, so the shared pointer to it is withdrawn first.
    TextMetrics::SetCurrent(nullptr);
  }
}
