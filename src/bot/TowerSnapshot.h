#pragma once

#include <box2d/box2d.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

// Plain data holding what a physics world needs to rebuild its platform and tower exactly: the
// bodies and fixtures in list order, asleep or awake, their masses, and every touching contact
// with its points and impulses. Taking one only reads the world and is quick, so the game thread
// takes it and a worker rebuilds the world from it while the game's own world steps on. Nothing
// in it points into the world it came from.
class TowerSnapshot {
 public:
  // A chain keeps its vertices here (Box2D's chain shape owns heap memory and cannot be copied).
  struct Chain {
    std::vector<b2Vec2> vertices;
    b2Vec2 prev{}, next{};
  };
  using Shape = std::variant<b2PolygonShape, b2CircleShape, b2EdgeShape, Chain>;

  struct Fixture {
    Shape shape;
    float density = 0;
    float friction = 0;
    float restitution = 0;
    float restitutionThreshold = 0;
    b2Filter filter;
  };

  struct Body {
    b2BodyDef def;
    bool awake = false;
    b2MassData mass{};
    std::vector<Fixture> fixtures;  // oldest first
  };

  // A touching contact; fixtures are numbered in the order the bodies and their fixtures are
  // rebuilt.
  struct Contact {
    size_t fixtureA = 0, fixtureB = 0;
    int pointCount = 0;
    b2Vec2 points[b2_maxManifoldPoints]{};  // world points
    float normalImpulses[b2_maxManifoldPoints]{};
    float tangentImpulses[b2_maxManifoldPoints]{};
  };

  // The enabled bodies with at least one fixture for which `takesPart` holds, with those fixtures.
  static TowerSnapshot Take(b2World& world, const std::function<bool(b2Fixture&)>& takesPart);

  // Rebuilds the bodies in `scratch`, which must be empty, and brings their contacts to the state
  // the snapshot holds. Returns the bodies, oldest first.
  std::vector<b2Body*> BuildInto(b2World& scratch) const;
  // A world of its own, with the source's gravity, holding the rebuilt tower.
  std::unique_ptr<b2World> Build() const;

  const std::vector<Body>& bodies() const { return bodies_; }
  const std::vector<Contact>& contacts() const { return contacts_; }
  b2Vec2 gravity() const { return gravity_; }

 private:
  void CarryImpulses(b2World& scratch, const std::vector<b2Fixture*>& fixtures) const;

  b2Vec2 gravity_{};
  std::vector<Body> bodies_;  // oldest first
  std::vector<Contact> contacts_;
};
