/*
 * Checks UI widgets by building a small scene and reading back the draw commands, the visible text
 * or the active scene. The drawing tests need no frame step: they build widgets on the fixture's
 * canvas, have UiDrawBuilder append to a fresh DrawList, and compare commands by index, since list
 * order is paint order. The typewriter and fader tests depend on engine time, so they step the
 * engine and check the state between steps. Expected pixel sizes are layout sizes times 1.44, the
 * canvas scale on the 1080 x 2340 screen set in SetUp.
 */
#include <string>
#include <vector>

#include "UiTestFixture.h"
#include "engine/draw/DrawList.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/SceneFader.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/StyledText.h"
#include "engine/ui/Text.h"
#include "engine/ui/TypewriterText.h"
#include "engine/ui/UiDrawBuilder.h"

using namespace engine;

namespace {
// Builds a new list on each call, so two draws in one test never mix. Width and height keep their
// defaults; a test that depends on the frame size must fill in its own list.
DrawList Draw() {
  DrawList list;
  UiDrawBuilder::Append(list);
  return list;
}
}  // namespace

TEST_F(UiTest, DrawsInHierarchyOrderWithScaleAndAlpha) {
  Image* panel = UiFactory::CreateImage(canvas, "Panel", {{0.5f, 0.5f}, {}, {400, 200}}, {1, 0, 0, 1}, 20);
  Text* label = UiFactory::CreateText(&panel->gameObject(), "Label", "こんにちは", {{0.5f, 0.5f}, {}, {300, 80}}, 40);
  UiFactory::CreateImage(canvas, "Hidden", {{0.5f, 0.5f}, {}, {10, 10}})->gameObject().SetActive(false);
  GameObject* top = UiFactory::CreateCanvas(scene(), "Top", 3);
  UiFactory::CreateImage(top, "Badge", {{0, 0}, {}, {10, 10}}, {0, 0, 1, 1});

  DrawList list = Draw();
  // Panel, label and badge remain, as the inactive image emits nothing. The badge comes last
  // because its canvas has order 3.
  ASSERT_EQ(list.commands.size(), 3u);
  EXPECT_EQ(list.commands[0].kind, DrawCommand::Kind::Rect);
  EXPECT_EQ(list.commands[1].kind, DrawCommand::Kind::Text);
  EXPECT_EQ(list.commands[2].color, (Color{0, 0, 1, 1}));
  EXPECT_NEAR(list.commands[0].size.x, 400 * 1.44f, 1e-3);
  EXPECT_NEAR(list.commands[0].cornerRadius, 20 * 1.44f, 1e-3);
  EXPECT_NEAR(list.commands[1].fontSize, 40 * 1.44f, 1e-3);
  EXPECT_EQ(list.commands[1].text, "こんにちは");

  // Scale of a parent shrinks children and their type; a group's alpha fades the whole subtree.
  panel->transform().localScale = {0.5f, 0.5f, 1};
  // Halving the panel's scale takes the label's font from 40 to 20 units, or 28.8 px after the
  // canvas scale.
  panel->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
  list = Draw();
  ASSERT_EQ(list.commands.size(), 3u);
  EXPECT_NEAR(list.commands[1].fontSize, 20 * 1.44f, 1e-3);
  EXPECT_NEAR(list.commands[0].color.a, 0.5f, 1e-6);
  EXPECT_NEAR(list.commands[1].color.a, label->color.a * 0.5f, 1e-6);

  // Nothing is drawn for a collapsed (scale 0) panel.
  panel->transform().localScale = {0, 0, 1};
  // The label goes with its collapsed parent, which leaves the badge from the other canvas.
  EXPECT_EQ(Draw().commands.size(), 1u);
}

// An opaque page over the whole screen (a full-screen ad) becomes the frame's background; what it
// covers is not drawn. A page with a hole in it (translucent, rounded, smaller) hides nothing.
TEST_F(UiTest, WhatAnOpaqueFullScreenPageCoversIsLeftOut) {
  UiFactory::CreateImage(canvas, "Game", {{0.5f, 0.5f}, {}, {400, 200}}, {1, 0, 0, 1});
  GameObject* over = UiFactory::CreateCanvas(scene(), "Over", 5);
  Image* page = UiFactory::CreateStretched(over, "Page")->gameObject().AddComponent<Image>();
  page->color = {0.2f, 0.3f, 0.4f, 1};
  UiFactory::CreateText(&page->gameObject(), "Title", "Ad", {{0.5f, 0.5f}, {}, {300, 80}}, 40);
  DrawList list;
  // The list gets the same size as the screen, so the stretched page spans the whole frame.
  list.width = 1080;
  list.height = 2340;
  UiDrawBuilder::Append(list);
  // The page itself is no command either: its colour moves to clearColor, and only its title is
  // left to draw.
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.commands[0].text, "Ad");
  EXPECT_EQ(list.clearColor, page->color);

  const Color translucent{0.2f, 0.3f, 0.4f, 0.9f};
  // Each case breaks one condition: alpha 0.9 with square corners, then full alpha with radius 10.
  // The pairs copy page->color before the loop overwrites it, so the second case still has the
  // opaque colour. Game, page and title are then all drawn.
  for (const auto& [color, radius] : {std::pair{translucent, 0.0f}, std::pair{page->color, 10.0f}}) {
    page->color = color;
    page->cornerRadius = radius;
    DrawList seen;
    seen.width = 1080;
    seen.height = 2340;
    UiDrawBuilder::Append(seen);
    EXPECT_EQ(seen.commands.size(), 3u) << "alpha " << color.a << ", radius " << radius;
  }
}

TEST_F(UiTest, ScrollViewClipsItsContent) {
  ScrollView* view = UiFactory::CreateScrollView(canvas, "List", {{0.5f, 0.5f}, {}, {600, 300}});
  UiFactory::CreateImage(&view->content->gameObject(), "Row", {{0.5f, 1}, {}, {0, 100}});
  const Rect viewRect = view->GetComponent<RectTransform>()->ScreenRect();
  DrawList list = Draw();
  ASSERT_EQ(list.commands.size(), 1u);  // the view's own image is transparent
  EXPECT_EQ(list.commands[0].clip, viewRect);
}

TEST_F(UiTest, StyledTextDrawsItsShadowUnderTheFace) {
  StyledText* title = UiFactory::CreateStyledText(canvas, "Title", "Critter", {{0.5f, 0.5f}, {}, {600, 120}});
  title->letterCase = StyledText::LetterCase::Upper;
  DrawList list = Draw();
  ASSERT_EQ(list.commands.size(), 2u);
  EXPECT_EQ(list.commands[0].color, title->shadowColor);
  EXPECT_EQ(list.commands[1].text, "CRITTER");
  // The letter case changes the drawn string, and the shadow offset is in layout units, so it is
  // scaled like any other size.
  EXPECT_NEAR(list.commands[0].centre.y - list.commands[1].centre.y, title->shadowOffset.y * 1.44f, 1e-3);
}

TEST_F(UiTest, TypewriterTypesAtItsDelaysThenReportsOnce) {
  StyledText* balloon = UiFactory::CreateStyledText(canvas, "Balloon", "", {{0.5f, 0.5f}, {}, {600, 200}});
  auto* typewriter = balloon->gameObject().AddComponent<TypewriterText>();
  typewriter->delayPerCharacter = 0.05f;  // 3 frames at 60 Hz
  typewriter->punctuationDelay = 0.25f;   // 15 frames
  int finished = 0;
  typewriter->onTypewriterFinished.AddListener([&] { ++finished; });
  Step();

  typewriter->ShowText("あ、いx");
  // The full string is stored at once; only visibleText() grows as typing proceeds.
  EXPECT_EQ(balloon->text, "あ、いx");
  EXPECT_EQ(balloon->visibleText(), "あ");
  // Frames are counted from the previous checkpoint, not from ShowText. The running totals are 2,
  // 3, 17, 18, 20 and 21, so each new character is checked on the frame before it appears and on
  // the frame it does: 3, then 3 + 15 = 18, then 18 + 3 = 21.
  struct Checkpoint {
    int frames;
    std::string visible;
  };
  // あ at once; 、 after 0.05 s; い waits out the pause (0.25 s); x 0.05 s later.
  const std::vector<Checkpoint> checkpoints = {{2, "あ"}, {1, "あ、"}, {14, "あ、"}, {1, "あ、い"}, {2, "あ、い"}, {1, "あ、いx"}};
  for (const auto& c : checkpoints) {
    Step(c.frames);
    EXPECT_EQ(balloon->visibleText(), c.visible) << Time::frameCount();
  }
  EXPECT_FALSE(typewriter->isTyping());
  EXPECT_EQ(finished, 1);
  // Idle frames after the end must not fire the event again.
  Step(10);
  EXPECT_EQ(finished, 1);

  typewriter->ShowText("long message");
  // Skipping reveals the rest and raises the finished event within the call, with no frame step,
  // which makes the total two.
  typewriter->SkipTypewriter();
  EXPECT_EQ(balloon->visibleText(), "long message");
  EXPECT_EQ(finished, 2);
}

TEST(SceneFaderTest, FadesOutLoadsAndFadesInOneTransitionAtATime) {
  Runtime runtime;
  Engine engine;
  int loads = 0;
  engine.scenes().Register("A", [](Scene& s) {
    GameObject* canvas = UiFactory::CreateCanvas(s);
    UiFactory::CreateButton(canvas, "Play", "Play", {});
  });
  // The builder runs when the scene loads, so the counter shows how many times the transition
  // loaded B.
  engine.scenes().Register("B", [&](Scene&) { ++loads; });
  engine.scenes().LoadNow("A");

  EXPECT_TRUE(SceneFader::FadeToScene("B", 1.0f, Color::Black()));
  // A request made during a running transition is refused and leaves that transition as it was.
  EXPECT_FALSE(SceneFader::FadeToScene("B", 1.0f, Color::Black()));
  EXPECT_FALSE(SceneFader::IsFading() && SceneFader::FadeToScene("Nowhere", 1.0f, Color::Black()));
  // Half of the duration goes to fading out and half to fading in. At 0.25 s of the 0.5 s fade-out
  // the curtain is half opaque, and A is still active.
  engine.RunFor(0.25);
  EXPECT_NEAR(SceneFader::CurtainAlpha(), 0.5f, 0.02f);
  // The curtain takes the pointer while it shows.
  EXPECT_TRUE(EventSystem::IsPointerOverUI({5, 5}));
  EXPECT_EQ(engine.scenes().active().name(), "A");
  // The total is now 0.52 s, just past the midpoint where the scenes change under the full
  // curtain.
  engine.RunFor(0.27);
  EXPECT_EQ(engine.scenes().active().name(), "B");
  EXPECT_EQ(loads, 1);
  // At 1.02 s the fade-in is over. B has no UI of its own, so the pointer hits nothing once the
  // curtain is gone.
  engine.RunFor(0.5);
  EXPECT_FALSE(SceneFader::IsFading());
  EXPECT_FALSE(EventSystem::IsPointerOverUI({5, 5}));
  // With no fade running, the refusal here comes from the unregistered scene name.
  EXPECT_FALSE(SceneFader::FadeToScene("Nowhere", 1.0f, Color::Black()));
  EXPECT_TRUE(SceneFader::FadeToScene("A", 0.4f, Color::White()));
}

TEST(SceneFaderTest, ComponentCarriesTheSettingsOfItsButton) {
  Engine engine;
  engine.scenes().Register("GameScene", [](Scene&) {});
  GameObject* button = engine.scenes().active().CreateGameObject("PlayButton2");
  auto* fader = button->AddComponent<SceneFader>();
  fader->sceneName = "GameScene";
  fader->duration = 0.5f;
  ASSERT_TRUE(fader->StartTransition());
  // The component's 0.5 s duration puts the scene change at 0.25 s, so 0.3 s is past it while the
  // fade-in is still under way.
  engine.RunFor(0.3);
  EXPECT_EQ(engine.scenes().active().name(), "GameScene");
}
