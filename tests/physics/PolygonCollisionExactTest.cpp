// The compiled-in Box2D's polygon collision and polygon boxes must give exactly what the packaged
// library's code gives: a recorded game has to play out the same. These check the SSE lanes
// against the same source built without them, and the remembered-edge shortcuts against the call
// that remembers nothing, on random convex polygons of every vertex count.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#if defined(CRITTER_COLLIDE_WITHOUT_LANES)
// The same b2_collide_polygon.cpp, compiled with __SSE2__ undefined under these names.
void b2CollidePolygonsWithoutLanes(b2Manifold* manifold, const b2PolygonShape* polyA, const b2Transform& xfA,
                                   const b2PolygonShape* polyB, const b2Transform& xfB);
#endif
#if defined(CRITTER_BOX2D_PATCHED)
void b2CollidePolygonsRemembering(b2Manifold* manifold, const b2PolygonShape* polyA, const b2Transform& xfA,
                                  const b2PolygonShape* polyB, const b2Transform& xfB, int32* separatingEdge);
#endif

namespace {

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool SameBits(b2Vec2 a, b2Vec2 b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y); }

#if defined(CRITTER_BOX2D_PATCHED)
bool SameManifold(const b2Manifold& a, const b2Manifold& b) {
  if (a.pointCount != b.pointCount) return false;
  if (a.pointCount == 0) return true;
  if (a.type != b.type || !SameBits(a.localNormal, b.localNormal) || !SameBits(a.localPoint, b.localPoint)) {
    return false;
  }
  for (int i = 0; i < a.pointCount; ++i) {
    if (!SameBits(a.points[i].localPoint, b.points[i].localPoint) || a.points[i].id.key != b.points[i].id.key) {
      return false;
    }
  }
  return true;
}
#endif

class RandomPolygons {
 public:
  // A convex polygon of exactly `count` vertices: points on a jittered ellipse, so the hull keeps
  // them all.
  b2PolygonShape Make(int count) {
    std::uniform_real_distribution<float> radius(0.3f, 1.2f), jitter(-0.15f, 0.15f);
    const float rx = radius(random_), ry = radius(random_);
    std::vector<b2Vec2> points;
    for (int i = 0; i < count; ++i) {
      const float angle = (static_cast<float>(i) + 0.5f * jitter(random_)) * 2.0f * b2_pi / static_cast<float>(count);
      points.push_back({rx * std::cos(angle), ry * std::sin(angle)});
    }
    b2PolygonShape shape;
    // Far-off junk in the unused slots, where a lane that reads past the count would pick it up.
    for (b2Vec2& slot : shape.m_vertices) slot = {1e6f, -1e6f};
    for (b2Vec2& slot : shape.m_normals) slot = {-1e6f, 1e6f};
    shape.Set(points.data(), count);
    return shape;
  }

  // Near the origin: some pairs overlap, some touch within the skin, most are a little apart.
  b2Transform Near(float spread) {
    std::uniform_real_distribution<float> offset(-spread, spread), angle(-b2_pi, b2_pi);
    return b2Transform({offset(random_), offset(random_)}, b2Rot(angle(random_)));
  }

 private:
  std::mt19937 random_{20261224};
};

// Box2D's own polygon box, one vertex at a time.
b2AABB ScalarBox(const b2PolygonShape& shape, const b2Transform& xf) {
  b2Vec2 lower = b2Mul(xf, shape.m_vertices[0]);
  b2Vec2 upper = lower;
  for (int32 i = 1; i < shape.m_count; ++i) {
    const b2Vec2 v = b2Mul(xf, shape.m_vertices[i]);
    lower = b2Min(lower, v);
    upper = b2Max(upper, v);
  }
  const b2Vec2 r(shape.m_radius, shape.m_radius);
  return {lower - r, upper + r};
}

TEST(PolygonCollisionExactTest, PolygonBoxesMatchTheOneVertexAtATimeLoop) {
  RandomPolygons random;
  for (int count = 3; count <= b2_maxPolygonVertices; ++count) {
    for (int trial = 0; trial < 200; ++trial) {
      const b2PolygonShape shape = random.Make(count);
      ASSERT_EQ(shape.m_count, count);
      const b2Transform xf = random.Near(50.0f);
      b2AABB box;
      shape.ComputeAABB(&box, xf, 0);
      const b2AABB expected = ScalarBox(shape, xf);
      ASSERT_TRUE(SameBits(box.lowerBound, expected.lowerBound) && SameBits(box.upperBound, expected.upperBound))
          << count << " vertices, trial " << trial;
    }
  }
}

#if defined(CRITTER_COLLIDE_WITHOUT_LANES)
TEST(PolygonCollisionExactTest, LanesGiveTheManifoldsOfTheScalarSearch) {
  RandomPolygons random;
  int touching = 0;
  for (int countA = 3; countA <= b2_maxPolygonVertices; ++countA) {
    for (int countB = 3; countB <= b2_maxPolygonVertices; ++countB) {
      for (int trial = 0; trial < 150; ++trial) {
        const b2PolygonShape a = random.Make(countA), b = random.Make(countB);
        const b2Transform xfA = random.Near(0.5f), xfB = random.Near(1.5f);
        b2Manifold lanes, scalar;
        b2CollidePolygons(&lanes, &a, xfA, &b, xfB);
        b2CollidePolygonsWithoutLanes(&scalar, &a, xfA, &b, xfB);
        ASSERT_TRUE(SameManifold(lanes, scalar)) << countA << " x " << countB << ", trial " << trial;
        touching += lanes.pointCount > 0;
      }
    }
  }
  // Both outcomes must have been met often for the comparison to mean anything.
  EXPECT_GT(touching, 1000);
  EXPECT_LT(touching, 36 * 150 - 1000);
}
#endif

#if defined(CRITTER_BOX2D_PATCHED)
// A contact remembers its separating edge (or that it touched) from one step to the next; the
// manifolds must be those of a fresh search at every step, through approach, overlap and parting.
TEST(PolygonCollisionExactTest, RememberedEdgesChangeNoManifoldAlongAPath) {
  RandomPolygons random;
  for (int countA = 3; countA <= b2_maxPolygonVertices; ++countA) {
    for (int countB = 3; countB <= b2_maxPolygonVertices; ++countB) {
      for (int path = 0; path < 8; ++path) {
        const b2PolygonShape a = random.Make(countA), b = random.Make(countB);
        const b2Transform xfA = random.Near(0.2f);
        // B crosses A along a random direction, turning as it goes.
        const b2Transform start = random.Near(0.3f);
        const b2Vec2 across = b2Mul(start.q, b2Vec2(3.0f, 0.0f));
        int32 remembered = -1;
        for (int step = 0; step <= 90; ++step) {
          const float t = static_cast<float>(step) / 90.0f;
          const b2Transform xfB(start.p - across + 2.0f * t * across, b2Rot(start.q.GetAngle() + 1.5f * t));
          b2Manifold remembering, fresh;
          b2CollidePolygonsRemembering(&remembering, &a, xfA, &b, xfB, &remembered);
          b2CollidePolygons(&fresh, &a, xfA, &b, xfB);
          ASSERT_TRUE(SameManifold(remembering, fresh))
              << countA << " x " << countB << ", path " << path << ", step " << step;
        }
      }
    }
  }
}
#endif

}  // namespace
