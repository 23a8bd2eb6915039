/*
 * Gives the physics tests a fresh runtime, engine and scene with a ground, and helpers to build
 * boxes and wait for them to rest. SetUp loads the empty scene before it creates the ground, and a
 * derived fixture has to run it before calling Box. CollisionLog can be added to an object to
 * record what it hits.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Collision2D.h"
#include "engine/core/Engine.h"
#include "engine/core/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/core/Scene.h"

namespace physics_test {

// Remembers every collision-begin its object hears, with the other object's name.
class CollisionLog : public engine::Component {
 public:
  struct Entry {
    std::string other;
    engine::Vec2 relativeVelocity;
    engine::Vec2 normal;
  };
  std::vector<Entry> entries;
  void OnCollisionEnter2D(const engine::Collision2D& c) override {
    // The name is copied, so an entry stays readable after the other object is destroyed.
    entries.push_back({c.gameObject->name, c.relativeVelocity, c.normal});
  }
};

// An empty scene with a 20 x 1 static ground whose top is at y = 0.
class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.scenes().Register("T", [](engine::Scene&) {});
    engine.scenes().LoadNow("T");
    ground = scene().CreateGameObject("Ground");
    ground->transform().localPosition = {0, -0.5f, 0};
    // With no Rigidbody2D the ground stays fixed and is left out of the world's body count.
    ground->AddComponent<engine::PolygonCollider2D>()->SetBox({20, 1});
  }

  engine::Scene& scene() { return engine.scenes().active(); }

  engine::GameObject* Box(const std::string& name, engine::Vec2 centre, engine::Vec2 size = {1, 1}) {
    engine::GameObject* box = scene().CreateGameObject(name);
    box->transform().localPosition = centre;
    box->AddComponent<engine::Rigidbody2D>();
    box->AddComponent<engine::PolygonCollider2D>()->SetBox(size);
    return box;
  }

  // The object must have the component; the result is dereferenced unchecked.
  static engine::Rigidbody2D& Body(engine::GameObject* o) { return *o->GetComponent<engine::Rigidbody2D>(); }
  static engine::PolygonCollider2D& Shape(engine::GameObject* o) {
    return *o->GetComponent<engine::PolygonCollider2D>();
  }

  // Returns false if the body is still awake when the time is up, so callers assert on it.
  bool RunUntilAsleep(engine::GameObject* o, double maxSeconds = 10) {
    return engine.RunUntil([&] { return Body(o).IsSleeping(); }, maxSeconds);
  }

  // Runtime comes first because an Engine becomes current in the runtime it is made in; members
  // are destroyed in reverse, so the engine also goes first.
  engine::Runtime runtime;
  engine::Engine engine;
  engine::GameObject* ground = nullptr;
};

}  // namespace physics_test
