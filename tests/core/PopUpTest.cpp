#include <gtest/gtest.h>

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

using namespace engine;

namespace {

class PopUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Device::SetSystemLanguage("en");
    canvas = UiFactory::CreateCanvas(engine.scenes().active());
    alert = KbPanelFactory::CreateSimpleAlert(canvas);
    popUp = alert->GetComponent<KbPopUp>();
    engine.Step();
  }
  float ContentsScale() const { return popUp->contents->transform().localScale.x; }
  bool BackgroundActive() const { return popUp->backgroundPanel->activeSelf(); }
  float BackdropAlpha() const { return popUp->backgroundPanel->GetComponent<Image>()->color.a; }

  Runtime runtime;
  Engine engine;
  GameObject* canvas = nullptr;
  KbSimpleAlert* alert = nullptr;
  KbPopUp* popUp = nullptr;
};

}  // namespace

TEST_F(PopUpTest, OpeningGrowsTheContentsLinearlyToTheirFinalScale) {
  struct Case {
    std::string name;
    void (*open)(KbPopUp&);
    float finalScale;
    float seconds;
  };
  const std::vector<Case> cases = {
      {"PopUp()", [](KbPopUp& p) { p.PopUp(); }, 1.0f, 0.2f},
      {"PopUp(0.75)", [](KbPopUp& p) { p.PopUp(0.75f); }, 0.75f, 0.2f},
      {"PopUp(0.5, 0.5)", [](KbPopUp& p) { p.PopUp(0.5f, 0.5f); }, 0.5f, 0.5f},
  };
  for (const auto& c : cases) {
    c.open(*popUp);
    EXPECT_TRUE(BackgroundActive()) << c.name;
    EXPECT_TRUE(popUp->contents->activeSelf()) << c.name;
    EXPECT_FLOAT_EQ(ContentsScale(), 0) << c.name;
    engine.RunFor(c.seconds / 2);
    EXPECT_NEAR(ContentsScale(), c.finalScale / 2, 0.01f) << c.name;  // linear: halfway at half time
    engine.RunFor(c.seconds / 2);
    EXPECT_FLOAT_EQ(ContentsScale(), c.finalScale) << c.name;
    EXPECT_FLOAT_EQ(popUp->contents->transform().localScale.y, c.finalScale) << c.name;
    engine.RunFor(0.1);
    EXPECT_FLOAT_EQ(ContentsScale(), c.finalScale) << c.name;
  }
}

TEST_F(PopUpTest, CloseDropsTheBackgroundAtOnceAndShrinksTheContents) {
  popUp->PopUp();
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
  engine.RunFor(0.3);
  EXPECT_FLOAT_EQ(ContentsScale(), 1);
}

TEST_F(PopUpTest, EveryOpeningAndClosingGivesTheButtonHaptic) {
  popUp->PopUp();
  popUp->ShowNoPopUp();
  popUp->Close();
  EXPECT_EQ(Haptics::PlayedCount(HapticFeedback::Selection), 3);
}

TEST_F(PopUpTest, AlertOpensSmallerOnATablet) {
  struct Case {
    int width, height;
    float scale;
  };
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
    LocalizeManager::Instance()->language = c.language;
    alert->Show("更新してください", "Please update");
    EXPECT_EQ(alert->titleText->text, c.shown) << LocalizeManager::appLanguageToString(c.language);
  }
}

TEST_F(PopUpTest, OkRunsTheCallbackFirstThenCloses) {
  std::vector<std::string> trace;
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
  alert->Show("jp", "first", [&] { alert->Show("jp", "second", [&] { ++second; }); });
  alert->OkButtonPressed();
  EXPECT_EQ(alert->titleText->text, "second");
  alert->OkButtonPressed();
  EXPECT_EQ(second, 1);
}

TEST_F(PopUpTest, TappingTheOkButtonOfABuiltAlertPressesOk) {
  int pressed = 0;
  alert->Show("jp", "en", [&] { ++pressed; });
  engine.RunFor(0.25);
  const Rect ok = popUp->contents->FindChild("OkButton")->GetComponent<RectTransform>()->ScreenRect();
  const Vec2 centre{ok.x + ok.width / 2, ok.y + ok.height / 2};
  // The backdrop covers the rest of the screen: a tap beside the card does nothing.
  Input::PointerDown({20, 20});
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
