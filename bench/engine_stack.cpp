// One 60 Hz frame of a resting stack of animal-sized bodies (four convex parts each): the whole
// engine frame (physics with transform sync and events, Update hooks, scheduled calls, tweens)
// against a bare Box2D world holding the same bodies, stepped with the same settings.
//
//   Bare/N/sleep      bare b2World::Step, settled stack, sleeping allowed
//   EngineFrame       Engine::Step on the same stack
//   WorldStep         only the scene's PhysicsWorld step and event delivery: the physics
//                     layer's own overhead over Box2D (transform sync, event recording)
//   sleep:0           sleeping switched off: every contact is solved every frame
//
// Compare with Bare at the same N and mode for the overhead.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/core/Scene.h"
#include "engine/draw/SpriteRenderer.h"
#include "engine/tween/Tween.h"

namespace {

using engine::Vec2;
using Part = std::vector<Vec2>;

constexpr float kStep = 1.0f / 60.0f;
constexpr int kColumnHeight = 10;
constexpr float kColumnGap = 1.6f;
constexpr float kAnimalHeight = 0.8f;
constexpr double kSettleSeconds = 12;

Part Rect(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Body, head and two legs: about 1 x 0.8 world units.
const std::vector<Part>& AnimalParts() {
  static const std::vector<Part> parts = {
      Rect(-0.5f, -0.2f, 0.5f, 0.3f),    // body
      Rect(-0.3f, 0.3f, 0.3f, 0.4f),     // head
      Rect(-0.45f, -0.4f, -0.15f, -0.2f),  // legs
      Rect(0.15f, -0.4f, 0.45f, -0.2f),
  };
  return parts;
}

Vec2 SlotOf(int index, int count) {
  const int columns = (count + kColumnHeight - 1) / kColumnHeight;
  const int column = index / kColumnHeight, level = index % kColumnHeight;
  const float x = (static_cast<float>(column) - 0.5f * static_cast<float>(columns - 1)) * kColumnGap;
  return {x, 0.4f + static_cast<float>(level) * (kAnimalHeight + 0.01f)};
}

engine::PhysicsSettings SettingsFor(bool sleep) {
  engine::PhysicsSettings s = engine::PhysicsSettings::Defaults();
  s.allowSleep = sleep;
  return s;
}

// ---- bare Box2D ----

struct BareStack {
  explicit BareStack(int count, bool sleep) : settings(SettingsFor(sleep)), world({0, settings.gravity.y}) {
    world.SetAllowSleeping(true);  // settle with sleep, then apply the measured mode
    b2BodyDef groundDef;
    groundDef.position.Set(0, -0.5f);
    b2PolygonShape groundBox;
    groundBox.SetAsBox(40, 0.5f);
    world.CreateBody(&groundDef)->CreateFixture(&groundBox, 0);
    for (int i = 0; i < count; ++i) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      const Vec2 p = SlotOf(i, count);
      def.position.Set(p.x, p.y);
      def.angularDamping = settings.defaultAngularDrag;
      b2Body* body = world.CreateBody(&def);
      for (const Part& part : AnimalParts()) {
        b2Vec2 v[8];
        for (size_t k = 0; k < part.size(); ++k) v[k].Set(part[k].x, part[k].y);
        b2PolygonShape shape;
        shape.Set(v, static_cast<int32>(part.size()));
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = settings.defaultDensity;
        fd.friction = settings.defaultFriction;
        body->CreateFixture(&fd);
      }
    }
    for (int i = 0; i < static_cast<int>(kSettleSeconds * 60); ++i) Step();
    world.SetAllowSleeping(sleep);
  }
  void Step() { world.Step(kStep, settings.velocityIterations, settings.positionIterations); }
  int Awake() const {
    int awake = 0;
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) awake += b->GetType() == b2_dynamicBody && b->IsAwake();
    return awake;
  }

  engine::PhysicsSettings settings;
  b2World world;
};

// ---- the engine ----

// What a dropped animal carries: a per-frame fall check and a collision handler.
class AnimalLike : public engine::Component {
 public:
  void Update() override {
    if (transform().position().y < -6) fallen = true;
  }
  void OnCollisionEnter2D(const engine::Collision2D& c) override { bumps += c.relativeVelocity.Length() > 0.4f; }
  bool fallen = false;
  int bumps = 0;
};

// The director's once-a-second settle check.
class SettleCheck : public engine::Component {
 public:
  void Start() override { Invoke(&SettleCheck::Check, 1.0f); }
  void Check() {
    ++checks;
    Invoke(&SettleCheck::Check, 1.0f);
  }
  int checks = 0;
};

struct EngineStack {
  EngineStack(int count, bool sleep) {
    engine::PhysicsSettings::Defaults().allowSleep = true;
    engine.scenes().Register("Stack", [count](engine::Scene& scene) { Build(scene, count); });
    engine.scenes().LoadNow("Stack");
    engine.RunFor(kSettleSeconds);
    engine::PhysicsSettings s = engine.scenes().active().physics().settings();
    s.allowSleep = sleep;
    engine.scenes().active().physics().SetSettings(s);
  }

  static void Build(engine::Scene& scene, int count) {
    engine::GameObject* ground = scene.CreateGameObject("Ground");
    ground->transform().localPosition = {0, -0.5f, 0};
    ground->AddComponent<engine::PolygonCollider2D>()->SetBox({80, 1});
    scene.CreateGameObject("GameDirector")->AddComponent<SettleCheck>();
    for (int i = 0; i < count; ++i) {
      engine::GameObject* animal = scene.CreateGameObject("animal");
      animal->transform().localPosition = SlotOf(i, count);
      animal->AddComponent<engine::SpriteRenderer>()->size = {1, 0.8f};
      animal->AddComponent<engine::Rigidbody2D>();
      animal->AddComponent<engine::PolygonCollider2D>()->SetParts(AnimalParts());
      animal->AddComponent<AnimalLike>();
    }
    // Labels and buttons pulsing, as the UI does while the tower stands.
    for (int i = 0; i < 8; ++i) {
      engine::GameObject* label = scene.CreateGameObject("Label");
      engine::Tween::Scale(label->transform(), 1.1f, 0.25f).SetLoops(-1, engine::LoopType::Yoyo);
    }
  }

  int Awake() {
    int awake = 0;
    for (engine::GameObject* o : engine.scenes().active().Objects()) {
      if (auto* rb = o->GetComponent<engine::Rigidbody2D>()) awake += !rb->IsSleeping();
    }
    return awake;
  }

  engine::Engine engine;
};

void Bare(benchmark::State& state) {
  BareStack stack(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) stack.Step();
  state.counters["awake"] = stack.Awake();
}

void EngineFrame(benchmark::State& state) {
  EngineStack stack(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) stack.engine.Step();
  state.counters["awake"] = stack.Awake();
}

void WorldStep(benchmark::State& state) {
  EngineStack stack(static_cast<int>(state.range(0)), state.range(1) != 0);
  engine::PhysicsWorld& world = stack.engine.scenes().active().physics();
  for (auto _ : state) {
    world.Step(kStep);
    world.DeliverEvents();
  }
  state.counters["awake"] = stack.Awake();
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bodies", "sleep"});
  for (int sleep : {1, 0}) {
    for (int count : {50, 200}) b->Args({count, sleep});
  }
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Bare)->Apply(Sizes);
BENCHMARK(EngineFrame)->Apply(Sizes);
BENCHMARK(WorldStep)->Apply(Sizes);

}  // namespace
