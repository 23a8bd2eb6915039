/*
 * Checks that anchors, pivots, sizes and scales turn into the right screen pixels, and that hit
 * tests agree with those rectangles. Expected values are worked out by hand in canvas units and
 * multiplied by the pixels-per-unit scale of the screen. The parameterised tests run once on a
 * phone shape and once on a tablet shape, setting the screen before they place elements. Plain
 * tests cover the scale rule alone, a resize, and an object with no canvas.
 */
#include <functional>
#include <string>
#include <vector>

#include "UiTestFixture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

using namespace engine;

namespace {

void ExpectRectNear(Rect actual, Rect expected, const std::string& what) {
  // A twentieth of a pixel leaves room for float rounding but still shows a layout that is off by
  // a pixel.
  constexpr float kTol = 0.05f;
  EXPECT_NEAR(actual.x, expected.x, kTol) << what;
  EXPECT_NEAR(actual.y, expected.y, kTol) << what;
  EXPECT_NEAR(actual.width, expected.width, kTol) << what;
  EXPECT_NEAR(actual.height, expected.height, kTol) << what;
}

struct Shape {
  int width, height;
  float scale;   // pixels per canvas unit, worked out by hand for the Expand rule
  Vec2 canvas;   // canvas size in units
};

// A tall phone is limited by its width, a 4:3 tablet by its height.
const Shape kPhone{1080, 2340, 1.44f, {750, 1625}};
// Width alone would give 1536 / 750 = 2.048 and height gives 2048 / 1334 = 1.535. Expand takes the
// smaller, so the canvas is 1334 units high and 1000.5 wide.
const Shape kTablet{1536, 2048, 2048.0f / 1334.0f, {1536.0f / (2048.0f / 1334.0f), 1334}};

}  // namespace

TEST(CanvasScale, ExpandKeepsTheWholeReferenceAreaOnEveryShape) {
  struct Case {
    float w, h;
    Canvas::ScaleMode mode;
    float expected;
  };
  const std::vector<Case> cases = {
      {750, 1334, Canvas::ScaleMode::Expand, 1},
      {1080, 2340, Canvas::ScaleMode::Expand, 1.44f},
      {1536, 2048, Canvas::ScaleMode::Expand, 2048.0f / 1334.0f},
      {1536, 2048, Canvas::ScaleMode::MatchWidth, 1536.0f / 750.0f},
      {1080, 2340, Canvas::ScaleMode::MatchHeight, 2340.0f / 1334.0f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(Canvas::ScaleFactorFor(c.w, c.h, c.mode), c.expected) << c.w << "x" << c.h;
  }
}

class LayoutAtShape : public UiTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(LayoutAtShape, AnchorsPlaceElementsInScreenPixels) {
  const Shape shape = GetParam();
  UseScreen(shape.width, shape.height);
  const float s = shape.scale;
  const float W = static_cast<float>(shape.width), H = static_cast<float>(shape.height);
  // A wrong canvas size would spoil each expected rectangle below, so the test stops here if it
  // differs.
  ASSERT_NEAR(canvas->GetComponent<Canvas>()->size().x, shape.canvas.x, 0.01f);
  ASSERT_NEAR(canvas->GetComponent<Canvas>()->size().y, shape.canvas.y, 0.01f);

  struct Case {
    std::string name;
    std::function<void(RectTransform&)> setup;
    Rect expected;  // pixels
  };
  const std::vector<Case> cases = {
      {"top-left corner",
       [](RectTransform& rt) {
         rt.SetAnchor({0, 1});
         rt.pivot = {0, 1};
         rt.sizeDelta = {100, 50};
         // The pivot is the top-left corner, 30 below the screen's top. With a height of 50 the
         // lower edge is 80 below, hence H - 80 * s.
         rt.SetAnchoredPosition({20, -30});
       },
       {20 * s, H - 80 * s, 100 * s, 50 * s}},
      {"centre",
       [](RectTransform& rt) { rt.sizeDelta = {200, 100}; },
       {W / 2 - 100 * s, H / 2 - 50 * s, 200 * s, 100 * s}},
      {"bottom-right corner",
       [](RectTransform& rt) {
         rt.SetAnchor({1, 0});
         rt.pivot = {1, 0};
         rt.sizeDelta = {120, 60};
         // The right edge sits 10 units in and the width is 120, so the left edge is at W - 130 *
         // s.
         rt.SetAnchoredPosition({-10, 10});
       },
       {W - 130 * s, 10 * s, 120 * s, 60 * s}},
      {"stretched with insets",
       [](RectTransform& rt) { rt.Stretch(10, 20, 30, 40); },
       {10 * s, 20 * s, W - 40 * s, H - 60 * s}},
      {"stretched with a corner pivot",
       [](RectTransform& rt) {
         rt.pivot = {0, 1};
         // The insets run left, bottom, right, top: 10 + 30 comes off the width and 20 + 40 off
         // the height. The rectangle must equal the one in the case before, whatever the pivot.
         rt.Stretch(10, 20, 30, 40);
       },
       {10 * s, 20 * s, W - 40 * s, H - 60 * s}},
      {"top band across the width",
       [](RectTransform& rt) {
         rt.anchorMin = {0, 1};
         rt.anchorMax = {1, 1};
         rt.pivot = {0.5f, 1};
         // The size is added to the span between the anchors, so 0 across means the full screen
         // width.
         rt.sizeDelta = {0, 150};
       },
       {0, H - 150 * s, W, 150 * s}},
      {"scaled about its pivot",
       [](RectTransform& rt) {
         rt.sizeDelta = {200, 100};
         // Scaling keeps the pivot in place: 200 x 100 becomes 100 x 50 around the same centre.
         rt.transform().localScale = {0.5f, 0.5f, 1};
       },
       {W / 2 - 50 * s, H / 2 - 25 * s, 100 * s, 50 * s}},
  };
  for (const auto& c : cases) {
    auto* rt = UiFactory::CreateElement(canvas, c.name, {});
    c.setup(*rt);
    // No frame runs between the setup and this read, so the rectangle has to reflect the new
    // values straight away.
    ExpectRectNear(rt->ScreenRect(), c.expected, c.name);
    // Hit test agrees with the rect: just inside each corner hits, just outside misses.
    const Rect e = c.expected;
    EXPECT_TRUE(rt->ContainsScreenPoint({e.x + 1, e.y + 1})) << c.name;
    EXPECT_TRUE(rt->ContainsScreenPoint({e.x + e.width - 1, e.y + e.height - 1})) << c.name;
    EXPECT_FALSE(rt->ContainsScreenPoint({e.x - 1, e.y + e.height / 2})) << c.name;
    EXPECT_FALSE(rt->ContainsScreenPoint({e.x + e.width / 2, e.y + e.height + 1})) << c.name;
  }
}

TEST_P(LayoutAtShape, ChildrenFollowTheirParentsRectAndScale) {
  const Shape shape = GetParam();
  UseScreen(shape.width, shape.height);
  const float s = shape.scale;
  const float W = static_cast<float>(shape.width), H = static_cast<float>(shape.height);

  auto* panel = UiFactory::CreateElement(canvas, "Panel", {{0.5f, 0.5f}, {0, 100}, {400, 300}});
  auto* corner = UiFactory::CreateElement(&panel->gameObject(), "Close", {{1, 1}, {-30, -30}, {40, 40}});
  const Vec2 panelCentre{W / 2, H / 2 + 100 * s};
  // The panel's top-right corner is (200, 150) from its centre. The child's centre is 30 in on
  // both axes, at (170, 120), and half its 40 units brings its lower-left corner to (150, 100).
  ExpectRectNear(corner->ScreenRect(),
                 {panelCentre.x + 150 * s, panelCentre.y + 100 * s, 40 * s, 40 * s}, "corner");

  // A popup's contents grow from the panel's centre: at half scale the corner moves halfway in.
  panel->transform().localScale = {0.5f, 0.5f, 1};
  ExpectRectNear(corner->ScreenRect(),
                 {panelCentre.x + 75 * s, panelCentre.y + 50 * s, 20 * s, 20 * s}, "scaled corner");

  // Rotation turns the child about the parent's pivot; the hit test follows the turned rect.
  panel->transform().localScale = {1, 1, 1};
  panel->transform().localRotation = 90;
  // A quarter turn anticlockwise takes (x, y) to (-y, x), so the child's centre moves from (170,
  // 120) to (-120, 170).
  const Vec2 turned{panelCentre.x - 120 * s, panelCentre.y + 170 * s};
  EXPECT_TRUE(corner->ContainsScreenPoint(turned));
  // The place where the child was before the turn must no longer hit.
  EXPECT_FALSE(corner->ContainsScreenPoint({panelCentre.x + 170 * s, panelCentre.y + 120 * s}));
}

// Width is enough to tell the two shapes apart; the names must stay unique if another shape is
// added.
INSTANTIATE_TEST_SUITE_P(TwoScreens, LayoutAtShape, ::testing::Values(kPhone, kTablet),
                         [](const auto& info) { return info.param.width == 1080 ? "Phone" : "Tablet"; });

TEST_F(UiTest, LayoutFollowsAScreenResize) {
  auto* bar = UiFactory::CreateElement(canvas, "Bar", {{0.5f, 1}, {0, -50}, {750, 100}});
  UseScreen(1080, 2340);
  // The phone is limited by its width, so 750 units fill all 1080 pixels. The bar's centre is 50
  // units down and its height 100, which puts its top edge on the screen's edge.
  ExpectRectNear(bar->ScreenRect(), {0, 2340 - 100 * 1.44f, 1080, 144}, "phone");
  UseScreen(750, 1334);
  ExpectRectNear(bar->ScreenRect(), {0, 1234, 750, 100}, "reference");
}

TEST_F(UiTest, ObjectsOutsideACanvasHaveNoRect) {
  GameObject* loose = scene().CreateGameObject("Loose");
  auto* rt = loose->AddComponent<RectTransform>();
  EXPECT_EQ(rt->canvas(), nullptr);
  // Without a canvas the size is zero, and even the origin must not count as inside.
  EXPECT_EQ(rt->size(), (Vec2{0, 0}));
  EXPECT_FALSE(rt->ContainsScreenPoint({0, 0}));
}
