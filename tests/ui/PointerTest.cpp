/*
 * Sends presses, moves and wheel turns to buttons, a slider and a scrolling list, and checks which
 * object responds and with what value. It starts with the raycast that decides what lies under a
 * point, since the widgets depend on its order and its exclusions. Positions are in screen pixels
 * on a 1080 x 2340 screen, so canvas units are multiplied by 1.44 and (540, 1170) is the middle.
 * Callbacks append to logs, which makes the order and number of events part of what is checked.
 */
#include <string>
#include <vector>

#include "UiTestFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {
std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
  std::vector<std::string> names;
  for (auto* o : objects) names.push_back(o->name);
  return names;
}
}  // namespace

TEST_F(UiTest, RaycastListsEveryHitTopmostFirst) {
  const Vec2 centre{540, 1170};
  Image* back = UiFactory::CreateImage(canvas, "Back", {{0.5f, 0.5f}, {}, {400, 400}});
  UiFactory::CreateImage(&back->gameObject(), "Child", {{0.5f, 0.5f}, {}, {100, 100}});
  UiFactory::CreateImage(canvas, "Front", {{0.5f, 0.5f}, {}, {200, 200}});
  UiFactory::CreateText(canvas, "Caption", "hello", {{0.5f, 0.5f}, {}, {600, 600}});
  GameObject* overlay = UiFactory::CreateCanvas(scene(), "Overlay", 5);
  UiFactory::CreateImage(overlay, "Toast", {{0.5f, 0.5f}, {}, {50, 50}});
  // A higher canvas is on top even though it came last; labels take no hits by default.
  EXPECT_EQ(Names(EventSystem::RaycastAll(centre)), (std::vector<std::string>{"Toast", "Front", "Child", "Back"}));
  // At 150 units to the right, Back still reaches, as it extends 200 from the centre. Front ends
  // at 100, Child at 50 and Toast at 25. The caption reaches 300 but takes no hits.
  EXPECT_EQ(Names(EventSystem::RaycastAll({540 + 150 * 1.44f, 1170})), (std::vector<std::string>{"Back"}));
  EXPECT_TRUE(EventSystem::IsPointerOverUI(centre));
  EXPECT_FALSE(EventSystem::IsPointerOverUI({5, 5}));
}

TEST_F(UiTest, RaycastSkipsWhatCannotBeHit) {
  const Vec2 centre{540, 1170};
  struct Case {
    std::string name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*hide)(GameObject&);
  };
  const std::vector<Case> cases = {
      {"inactive", [](GameObject& o) { o.SetActive(false); }},
      {"inactive parent", [](GameObject& o) { o.transform().parent()->gameObject().SetActive(false); }},
      {"not a raycast target", [](GameObject& o) { o.GetComponent<Image>()->raycastTarget = false; }},
      {"graphic disabled", [](GameObject& o) { o.GetComponent<Image>()->enabled = false; }},
      {"scaled to nothing", [](GameObject& o) { o.transform().localScale = {0, 0, 1}; }},
      {"group blocks no rays",
       [](GameObject& o) { o.transform().parent()->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false; }},
  };
  for (const auto& c : cases) {
    // The holder gives the parent cases something to switch off other than the canvas. It has no
    // graphic, so a hit at the centre can come only from the target.
    RectTransform* holder = UiFactory::CreateElement(canvas, "Holder " + c.name, {{0.5f, 0.5f}, {}, {300, 300}});
    Image* target = UiFactory::CreateImage(&holder->gameObject(), "Target", {{0.5f, 0.5f}, {}, {200, 200}});
    // The target must be hit before it is hidden, or the check after it would pass for the wrong
    // reason.
    ASSERT_TRUE(EventSystem::IsPointerOverUI(centre)) << c.name;
    c.hide(target->gameObject());
    EXPECT_FALSE(EventSystem::IsPointerOverUI(centre)) << c.name;
    // Each case clears its holder away so the next one starts from a bare canvas.
    GameObject::Destroy(&holder->gameObject());
    Step();
  }
}

class ButtonTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    a = UiFactory::CreateButton(canvas, "A", "A", {{0.5f, 0.5f}, {-200, 0}, {200, 100}});
    b = UiFactory::CreateButton(canvas, "B", "B", {{0.5f, 0.5f}, {200, 0}, {200, 100}});
    for (auto* button : {a, b}) {
      const std::string n = button->gameObject().name;
      // The name is captured by value because the local string ends with this turn of the loop,
      // while the listeners run later.
      button->onClick.AddListener([this, n] { log.push_back(n + ".click"); });
      button->onPointerDown.AddListener([this, n] { log.push_back(n + ".down"); });
      button->onPointerUp.AddListener([this, n] { log.push_back(n + ".up"); });
    }
    Step();
  }
  Vec2 At(Button* button) { return Centre(button->GetComponent<RectTransform>()); }
  Button* a = nullptr;
  Button* b = nullptr;
  std::vector<std::string> log;
};

TEST_F(ButtonTest, ClicksOnlyWhenPressedAndReleasedOnTheSameButton) {
  const Vec2 empty{540, 300};
  struct Case {
    std::string name;
    std::vector<std::pair<char, Vec2>> steps;  // d = down, m = move, u = up
    std::vector<std::string> expected;
  };
  const Vec2 pa = At(a), pb = At(b);
  // The button that took the press also gets the release, even when the pointer has left it, and
  // up comes before click. Sliding onto a button that was not pressed gives it no event at all.
  const std::vector<Case> cases = {
      {"tap", {{'d', pa}, {'u', pa}}, {"A.down", "A.up", "A.click"}},
      {"slide off to the other button", {{'d', pa}, {'m', pb}, {'u', pb}}, {"A.down", "A.up"}},
      {"slide off and back", {{'d', pa}, {'m', empty}, {'m', pa}, {'u', pa}}, {"A.down", "A.up", "A.click"}},
      {"press elsewhere, release on it", {{'d', empty}, {'m', pa}, {'u', pa}}, {}},
      {"release on empty space", {{'d', pb}, {'m', empty}, {'u', empty}}, {"B.down", "B.up"}},
  };
  for (const auto& c : cases) {
    // The buttons are shared by all the cases, so each sequence ends with a release to leave none
    // of them held.
    log.clear();
    for (const auto& [kind, p] : c.steps) {
      if (kind == 'd') Down(p);
      if (kind == 'm') Move(p);
      if (kind == 'u') Up(p);
    }
    EXPECT_EQ(log, c.expected) << c.name;
  }
}

TEST_F(ButtonTest, DisabledButtonIgnoresThePointerAndLooksFaded) {
  a->interactable = false;
  Tap(At(a));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(a->state(), Button::State::Disabled);
  // The faded look is read from the alpha of the state tint.
  EXPECT_LT(a->image()->stateTint.a, 1.0f);
}

TEST_F(ButtonTest, StateSpritesSwapWhilePressed) {
  a->image()->sprite = "ui/button.svg";
  a->spriteState.pressedSprite = "ui/button_pressed.svg";
  Down(At(a));
  EXPECT_EQ(a->state(), Button::State::Pressed);
  EXPECT_EQ(a->image()->activeSprite(), "ui/button_pressed.svg");
  Up(At(a));
  // After the release the image goes back to its base sprite.
  EXPECT_EQ(a->image()->activeSprite(), "ui/button.svg");
}

TEST_F(ButtonTest, CoveredButtonDoesNotReceiveThePress) {
  // The backdrop is created after the buttons, so it lies in front of them and takes the press.
  UiFactory::CreateBackdrop(canvas);
  Tap(At(a));
  EXPECT_TRUE(log.empty());
}

TEST_F(UiTest, SliderFollowsPressAndDrag) {
  // 400 x 40 units centred: the knob travels 360 units between x = -180 and +180.
  auto* slider = UiFactory::CreateSlider(canvas, "Volume", {{0.5f, 0.5f}, {}, {400, 40}}, 0, 10);
  std::vector<float> changes;
  slider->onValueChanged.AddListener([&](float v) { changes.push_back(v); });
  Step();
  const float s = 1.44f;
  // Takes units from the slider's centre and gives screen pixels.
  auto at = [&](float units) { return Vec2{540 + units * s, 1170}; };

  Down(at(-180));
  EXPECT_FLOAT_EQ(slider->value(), 0);
  Move(at(0));
  // From the left end to the middle is 180 of 360 units, half of the range 0 to 10. The next move
  // is 270 of 360, which gives 7.5.
  EXPECT_NEAR(slider->value(), 5, 1e-4);
  Move(at(90));
  EXPECT_NEAR(slider->value(), 7.5f, 1e-4);
  Move(at(500));  // past the end: clamped
  EXPECT_FLOAT_EQ(slider->value(), 10);
  Up(at(500));
  // The three changes are 5, 7.5 and 10; the release at the same place adds none.
  ASSERT_EQ(changes.size(), 3u);  // 0 -> 0 is no change
  EXPECT_FLOAT_EQ(changes.back(), 10);

  slider->wholeNumbers = true;
  // One whole step is 36 units of travel, so this press is at 3.4 and rounds to 3.
  Down(at(-180 + 36 * 3.4f));
  EXPECT_FLOAT_EQ(slider->value(), 3);
  Up(at(-180 + 36 * 3.4f));

  changes.clear();
  // 42 is clamped to 10, which differs from the current 3 and so raises one change. The two calls
  // after it add nothing, which leaves a single entry.
  slider->SetValue(42);
  EXPECT_FLOAT_EQ(slider->value(), 10);
  slider->SetValue(10);  // unchanged: no call
  slider->SetValueWithoutNotify(2);
  EXPECT_EQ(changes, (std::vector<float>{10}));
}

class ScrollTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    view = UiFactory::CreateScrollView(canvas, "List", {{0.5f, 0.5f}, {}, {600, 300}});
    GameObject* content = &view->content->gameObject();
    for (int i = 0; i < 10; ++i) {
      // The rows are given no position of their own; the spacing the tests count on comes from the
      // content that holds them.
      auto* row = UiFactory::CreateButton(content, "Row" + std::to_string(i), "row", {{0.5f, 1}, {}, {0, 100}});
      row->onClick.AddListener([this, i] { clicked.push_back(i); });
    }
    Step();
  }
  ScrollView* view = nullptr;
  std::vector<int> clicked;
};

TEST_F(ScrollTest, DragAndWheelScrollWithinTheContent) {
  // Ten rows of 100 with 12 between them: 1108 units of content in a 300 unit view.
  EXPECT_NEAR(view->maxScrollOffset(), 808, 1e-3);
  const Vec2 centre{540, 1170};
  Down(centre);
  // Dragging up by 144 pixels is 100 units, and the offset grows by the same amount, so the
  // content follows the finger.
  Move({540, 1170 + 100 * 1.44f});
  EXPECT_NEAR(view->scrollOffset(), 100, 0.01);
  Move({540, 1170 + 3000});
  // The drag goes far past the end, and the offset stops at its maximum.
  EXPECT_NEAR(view->scrollOffset(), 808, 1e-3);
  Up({540, 1170 + 3000});
  // The drag started on a row but was the list's: no click.
  EXPECT_TRUE(clicked.empty());

  Move(centre);  // the wheel acts on what lies under the mouse
  Input::Scroll(2);  // wheel towards the top
  Step();
  EXPECT_NEAR(view->scrollOffset(), 808 - 2 * view->scrollSensitivity, 1e-3);
  // Fifty steps must be enough to reach the top from 808 less two steps, so scrollSensitivity has
  // to stay above about 15.5 for this check to hold.
  Input::Scroll(50);
  Step();
  EXPECT_FLOAT_EQ(view->scrollOffset(), 0);
  Input::Scroll(-1);
  Step();
  EXPECT_FLOAT_EQ(view->scrollOffset(), view->scrollSensitivity);
}

TEST_F(ScrollTest, RowsOutsideTheViewportNeitherClickNorHit) {
  // Row 0 sits at the top of the view; row 5 is far below the viewport.
  const Rect viewRect = view->GetComponent<RectTransform>()->ScreenRect();
  const Vec2 row0 = Centre(view->content->gameObject().FindChild("Row0")->GetComponent<RectTransform>());
  const Vec2 row5 = Centre(view->content->gameObject().FindChild("Row5")->GetComponent<RectTransform>());
  // Guards the check below: row 5 must really lie under the view's lower edge, where only clipping
  // keeps it from being hit.
  ASSERT_LT(row5.y, viewRect.y);
  EXPECT_FALSE(EventSystem::IsPointerOverUI(row5));
  Tap(row0);
  EXPECT_EQ(clicked, (std::vector<int>{0}));
}

TEST_F(ScrollTest, ShrinkingContentPullsTheOffsetBack) {
  // 800 is allowed while the maximum is 808; removing seven rows lowers that maximum to 24.
  view->SetScrollOffset(800);
  for (int i = 3; i < 10; ++i) GameObject::Destroy(view->content->gameObject().FindChild("Row" + std::to_string(i)));
  Step(2);
  EXPECT_FLOAT_EQ(view->scrollOffset(), 24);  // 3 rows and 2 gaps = 324 in a 300 view
}
