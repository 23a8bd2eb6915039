// A recorded game replayed headless without drawing (no clip, no screenshots): simulated game
// time per wall-clock second, the game's own speed with nothing else in the process. The
// recording is bench/recordings/tower25.json (about 25 drops from the title on), or
// CRITTER_BENCH_REPLAY=FILE. CRITTER_BENCH_DUMP=FILE writes the state at the end, to check that
// a change to the engine left the game exactly as it was. BM_ReplayPhysicsLoad replays once and
// counts what Box2D is given to do each step (awake bodies, contacts it must collide, polygon
// vertex pairs of those contacts) and how often game code moved a dynamic body itself.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/StateDump.h"
#include "bot/InputReplayer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsPose.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceProfile.h"
#include "engine/device/Screen.h"
#include "scenes/SceneRegistry.h"

namespace {

std::string RecordingPath() {
  if (const char* path = std::getenv("CRITTER_BENCH_REPLAY")) return path;
  return (std::filesystem::path(__FILE__).parent_path() / "recordings" / "tower25.json").string();
}

struct ReplayRun {
  double gameSeconds = 0;
  double wallSeconds = 0;
  uint64_t frames = 0;
};

struct PhysicsLoad {
  double steps = 0, awakeBodies = 0, collidedContacts = 0, touchingContacts = 0, vertexPairs = 0;
  double codeMovedBodies = 0, codeMovedTowerBodies = 0;
  void Add(const PhysicsLoad& o) {
    steps += o.steps;
    awakeBodies += o.awakeBodies;
    collidedContacts += o.collidedContacts;
    touchingContacts += o.touchingContacts;
    vertexPairs += o.vertexPairs;
    codeMovedBodies += o.codeMovedBodies;
    codeMovedTowerBodies += o.codeMovedTowerBodies;
  }
};

int VertexCount(const b2Fixture* f) {
  const b2Shape* shape = f->GetShape();
  return shape->GetType() == b2Shape::e_polygon ? static_cast<const b2PolygonShape*>(shape)->m_count : 1;
}

// What the next b2World::Step will do: Box2D collides every contact with an awake, non-static body.
PhysicsLoad CountLoad(engine::Engine& engine) {
  PhysicsLoad load;
  load.steps = 1;
  b2World& world = engine.scenes().active().physics().native();
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
    if (b->GetType() != b2_staticBody && b->IsAwake() && b->IsEnabled()) ++load.awakeBodies;
  }
  for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
    const b2Body* a = c->GetFixtureA()->GetBody();
    const b2Body* b = c->GetFixtureB()->GetBody();
    const bool activeA = a->IsAwake() && a->GetType() != b2_staticBody;
    const bool activeB = b->IsAwake() && b->GetType() != b2_staticBody;
    if (!activeA && !activeB) continue;
    ++load.collidedContacts;
    if (c->IsTouching()) ++load.touchingContacts;
    load.vertexPairs += 2.0 * VertexCount(c->GetFixtureA()) * VertexCount(c->GetFixtureB());
  }
  // Dynamic bodies whose Transform differs from their body: game code moved them, and the step
  // will teleport and wake them.
  for (engine::GameObject* object : engine.scenes().active().Objects()) {
    const auto* rb = object->GetComponent<engine::Rigidbody2D>();
    if (!rb || !rb->body() || rb->bodyType() != engine::Rigidbody2D::BodyType::Dynamic) continue;
    const engine::PhysicsPose pose = engine::PhysicsPose::Of(object->transform());
    const b2Vec2& p = rb->body()->GetPosition();
    if (pose == engine::PhysicsPose{{p.x, p.y}, rb->body()->GetAngle() * engine::kRadToDeg}) continue;
    ++load.codeMovedBodies;
    // Dropped animals ("Animal"), as opposed to the one still hanging ("TopAnimal").
    if (object->tag == "Animal") ++load.codeMovedTowerBodies;
  }
  return load;
}

ReplayRun Replay(const InputReplayer& recording, PhysicsLoad* load = nullptr) {
  engine::Runtime runtime;  // a fresh install each run
  engine::Device::Use(*engine::DeviceProfile::ByName(recording.device()));
  const auto& device = engine::Device::Current();
  engine::Screen::Set(device.screenWidth(), device.screenHeight(), device.dpi(), device.safeArea());
  engine::Engine engine(engine::Engine::Options{true});
  RegisterGameScenes(engine.scenes());
  InputReplayer replayer = recording;
  replayer.Apply();
  const auto start = std::chrono::steady_clock::now();
  engine.scenes().LoadNow(FirstSceneName());
  ReplayRun run;
  while (!replayer.Finished(engine)) {
    replayer.BeforeStep(engine);
    if (load && engine::SceneManager::ActiveSceneName() == "GameScene") load->Add(CountLoad(engine));
    engine.Step();
    ++run.frames;
  }
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.gameSeconds = engine.gameTime();
  if (const char* dump = std::getenv("CRITTER_BENCH_DUMP")) {
    std::string error;
    if (!StateDump::WriteFile(dump, &error)) std::cerr << error << '\n';
  }
  return run;
}

void BM_ReplayWithoutDrawing(benchmark::State& state) {
  InputReplayer recording;
  std::string error;
  if (!recording.Load(RecordingPath(), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  ReplayRun run;
  double game = 0, wall = 0;
  for (auto _ : state) {
    run = Replay(recording);
    game += run.gameSeconds;
    wall += run.wallSeconds;
  }
  state.counters["game_s"] = run.gameSeconds;
  state.counters["frames"] = static_cast<double>(run.frames);
  state.counters["game_s_per_wall_s"] = game / std::max(wall, 1e-9);
}
BENCHMARK(BM_ReplayWithoutDrawing)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReplayPhysicsLoad(benchmark::State& state) {
  InputReplayer recording;
  std::string error;
  if (!recording.Load(RecordingPath(), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  PhysicsLoad load;
  for (auto _ : state) {
    load = {};
    Replay(recording, &load);
  }
  const double steps = std::max(load.steps, 1.0);
  state.counters["game_steps"] = load.steps;
  state.counters["awake_bodies_per_step"] = load.awakeBodies / steps;
  state.counters["collided_contacts_per_step"] = load.collidedContacts / steps;
  state.counters["touching_contacts_per_step"] = load.touchingContacts / steps;
  state.counters["vertex_pairs_per_step"] = load.vertexPairs / steps;
  state.counters["code_moved_bodies"] = load.codeMovedBodies;
  state.counters["code_moved_tower_bodies"] = load.codeMovedTowerBodies;
}
BENCHMARK(BM_ReplayPhysicsLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
