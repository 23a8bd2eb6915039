/*
 * Casts rays at boxes in known places and checks which shape is reported, how far away, and with
 * what details. The fixture hangs two boxes in a row on different layers above the ground, so a
 * ray along y = 2 meets both and the mask decides which counts. The layer-name rules behind those
 * masks are tested on their own, as is a collider that has no body.
 */
#include <optional>

#include "PhysicsFixture.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics2D.h"

using namespace engine;
using physics_test::PhysicsTest;

namespace {

class RaycastTest : public PhysicsTest {
 protected:
  void SetUp() override {
    // The base has to load the scene first, since Box creates its objects there.
    PhysicsTest::SetUp();
    LayerMask::SetLayerName(8, "AnimalLayer");
    near = Box("Near", {0, 2}, {2, 2});  // x in [-1, 1]
    near->layer = 8;
    far = Box("Far", {5, 2}, {2, 2});  // x in [4, 6], Default layer
    // Without gravity the boxes keep the positions on which the expected distances rest.
    Body(near).SetGravityScale(0);
    Body(far).SetGravityScale(0);
  }

  GameObject* near = nullptr;
  GameObject* far = nullptr;
};

TEST_F(RaycastTest, ReportsTheNearestShapeOnTheMaskedLayers) {
  const uint32_t animals = LayerMask::GetMask({"AnimalLayer"});
  struct Case {
    const char* what;
    Vec2 origin, direction;
    float distance;
    uint32_t mask;
    const char* hit;  // nullptr: expect no hit
    float hitDistance;
  };
  // Distances run from the origin to the facing side: from x = -5 to Near's side at -1 is 4, and
  // to Far's side at 4 is 9. A direction of length 10 still gives 4, so distance is in world units
  // and not in multiples of the direction. An empty mask, a zero direction or a zero reach gives
  // no hit.
  const Case cases[] = {
      {"nearest of two", {-5, 2}, {1, 0}, 20, LayerMask::kEverything, "Near", 4},
      {"from the other side", {9, 2}, {-1, 0}, 20, LayerMask::kEverything, "Far", 3},
      {"direction need not be unit length", {-5, 2}, {10, 0}, 20, LayerMask::kEverything, "Near", 4},
      {"mask leaves out the nearer layer", {-5, 2}, {1, 0}, 20, ~animals, "Far", 9},
      {"mask of the nearer layer only", {9, 2}, {-1, 0}, 20, animals, "Near", 8},
      {"line above everything", {-5, 3.5f}, {1, 0}, 20, LayerMask::kEverything, nullptr, 0},
      {"reach ends short of the shape", {-5, 2}, {1, 0}, 3.9f, LayerMask::kEverything, nullptr, 0},
      {"unbounded reach", {-50, 2}, {1, 0}, Physics2D::kInfinity, LayerMask::kEverything, "Near", 49},
      {"ground below", {-5, -0.5f}, {1, 0}, 20, LayerMask::kEverything, nullptr, 0},  // starts inside it
      {"ground from above", {-5, 5}, {0, -1}, 20, LayerMask::kEverything, "Ground", 5},
      {"empty mask", {-5, 2}, {1, 0}, 20, 0, nullptr, 0},
      {"zero direction", {-5, 2}, {0, 0}, 20, LayerMask::kEverything, nullptr, 0},
      {"zero reach", {-5, 2}, {1, 0}, 0, LayerMask::kEverything, nullptr, 0},
  };
  for (const Case& c : cases) {
    const std::optional<RaycastHit2D> hit = Physics2D::Raycast(c.origin, c.direction, c.distance, c.mask);
    if (!c.hit) {
      EXPECT_FALSE(hit.has_value()) << c.what;
      continue;
    }
    ASSERT_TRUE(hit.has_value()) << c.what;
    EXPECT_EQ(hit->gameObject->name, c.hit) << c.what;
    EXPECT_NEAR(hit->distance, c.hitDistance, 1e-3f) << c.what;
  }
}

TEST_F(RaycastTest, HitCarriesPointNormalAndComponents) {
  // The ray runs half a unit above the box's centre, so the reported point must lie on the ray and
  // cannot be the centre.
  const auto hit = Physics2D::Raycast({-5, 2.5f}, {1, 0}, 20);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, &Shape(near));
  EXPECT_EQ(hit->rigidbody, &Body(near));
  EXPECT_NEAR(hit->point.x, -1, 1e-4f);
  EXPECT_NEAR(hit->point.y, 2.5f, 1e-4f);
  EXPECT_NEAR(hit->normal.x, -1, 1e-4f);
  EXPECT_NEAR(hit->normal.y, 0, 1e-4f);
  // Fraction is the share of the reach used up: 4 of 20.
  EXPECT_NEAR(hit->fraction, 0.2f, 1e-4f);

  // At x = 8 the ray passes Far, which ends at 6, and drops straight to the ground.
  const auto groundHit = Physics2D::Raycast({8, 5}, {0, -1}, 20);
  ASSERT_TRUE(groundHit.has_value());
  EXPECT_EQ(groundHit->rigidbody, nullptr);  // a collider with no body of its own
  EXPECT_EQ(groundHit->gameObject, ground);
}

TEST(LayerMaskTest, NamesAndMasks) {
  Runtime runtime;
  LayerMask::SetLayerName(8, "AnimalLayer");
  // A mask has 32 bits, so layer 40 does not exist and the name is ignored; looking it up gives
  // -1, as for any unknown name.
  LayerMask::SetLayerName(40, "Nowhere");
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("AnimalLayer"), 8);
  EXPECT_EQ(LayerMask::NameToLayer("Nowhere"), -1);
  EXPECT_EQ(LayerMask::NameToLayer(""), -1);
  EXPECT_EQ(LayerMask::LayerToName(8), "AnimalLayer");
  // The unknown name adds no bit, leaving bits 0 and 8, or 257.
  EXPECT_EQ(LayerMask::GetMask({"Default", "AnimalLayer", "Unknown"}), (1u << 0) | (1u << 8));
  EXPECT_TRUE(LayerMask::Contains(LayerMask::Bit(31), 31));
  // Even the full mask must deny layer 32, which lies just past its last bit.
  EXPECT_FALSE(LayerMask::Contains(LayerMask::kEverything, 32));
  // Forgets the names set above, so the lookup fails again.
  LayerMask::ResetNames();
  EXPECT_EQ(LayerMask::NameToLayer("AnimalLayer"), -1);
}

}  // namespace

namespace {

// No step is run here: the query itself has to pick up the changed Transform. The height doubles
// to 2 around y = 3, so the ground spans 2 to 4 and the ray along y = 0 passes beneath it.
TEST_F(PhysicsTest, ColliderWithoutBodyFollowsItsTransformAndScale) {
  ground->transform().localPosition = {0, 3, 0};
  ground->transform().localScale = {1, 2, 1};  // 20 x 2 now, top at y = 4
  const auto hit = Physics2D::Raycast({0, 9}, {0, -1}, 20);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->point.y, 4, 1e-4f);
  EXPECT_FALSE(Physics2D::Raycast({-15, 0}, {1, 0}, 30).has_value());
}

}  // namespace
