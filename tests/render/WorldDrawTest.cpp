/*
 * Checks which draw commands WorldDrawBuilder makes from a scene, in what order and where, and how
 * particles are born, move and die. Both fixtures load an empty scene first, because objects are
 * created in the active one. The drawing tests add sprites or particles and build a DrawList at
 * once, without running the engine. The particle tests start a system with Play and move time on
 * with RunFor, so their numbers follow from lifetimes and elapsed seconds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/draw/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/draw/ParticleSystem.h"
#include "engine/draw/ParticleSystemRenderer.h"
#include "engine/device/Screen.h"
#include "engine/draw/SortingLayers.h"
#include "engine/draw/SpriteRenderer.h"
#include "engine/draw/WorldDrawBuilder.h"

using namespace engine;

namespace {

class WorldDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::Set(400, 800, 160, {0, 0, 400, 800});
    // The scene's own setup does nothing, so a test sees only the camera and the objects it adds.
    engine.scenes().Register("S", [](Scene&) {});
    engine.scenes().LoadNow("S");
    GameObject* cam = scene().CreateGameObject("Main Camera");
    // The builder finds its camera by this tag; without it nothing is drawn.
    cam->tag = "MainCamera";
    camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 5;  // 10 units tall: 80 px per unit
    camera->backgroundColor = {0.1f, 0.2f, 0.3f, 1};
  }
  Scene& scene() { return engine.scenes().active(); }

  // The asset is the object's name plus ".svg", which lets Order() show which sprite each command
  // came from.
  SpriteRenderer* Sprite(const std::string& name, const std::string& layer = "Default", int order = 0,
                         Vec3 position = {}) {
    GameObject* o = scene().CreateGameObject(name);
    o->transform().localPosition = position;
    auto* s = o->AddComponent<SpriteRenderer>();
    s->sprite = name + ".svg";
    s->sortingLayerName = layer;
    s->sortingOrder = order;
    return s;
  }

  // Builds a fresh list and names its commands in drawing order, back to front. Particles without
  // a sprite show up as "rect".
  std::vector<std::string> Order() {
    DrawList list;
    WorldDrawBuilder::Build(list);
    std::vector<std::string> out;
    for (const auto& c : list.commands) out.push_back(c.kind == DrawCommand::Kind::Picture ? c.asset : "rect");
    return out;
  }

  Runtime runtime;
  Engine engine;
  Camera* camera = nullptr;
};

TEST_F(WorldDrawTest, SortsByLayerThenOrderThenCreation) {
  SortingLayers::Register("Front");
  // The layer outweighs the order: at -5 this sprite has the lowest order of all and still draws
  // last.
  Sprite("front", "Front", -5);
  Sprite("particleLayer", "Particle", 0);
  Sprite("defaultHigh", "Default", 3);
  Sprite("defaultLowA", "Default", -1);
  // Same layer and order as the sprite before, so creation decides and A stays behind B.
  Sprite("defaultLowB", "Default", -1);
  Sprite("typo", "Fornt", 0);  // unknown layers draw as Default
  EXPECT_EQ(Order(), (std::vector<std::string>{"defaultLowA.svg", "defaultLowB.svg", "typo.svg", "defaultHigh.svg",
                                               "particleLayer.svg", "front.svg"}));
}

TEST_F(WorldDrawTest, SkipsWhatIsHiddenDisabledTransparentOrOffScreen) {
  Sprite("shown");
  Sprite("inactive")->gameObject().SetActive(false);
  Sprite("disabled")->enabled = false;
  Sprite("clear")->color.a = 0;
  // The camera sees 5 units up and down from its centre, so 50 units up is far outside.
  Sprite("far", "Default", 0, {0, 50, 0});
  GameObject* parent = scene().CreateGameObject("parent");
  Sprite("child")->transform().SetParent(&parent->transform());
  // Only the parent is switched off; the child must vanish through it although its own flag is
  // untouched.
  parent->SetActive(false);
  EXPECT_EQ(Order(), (std::vector<std::string>{"shown.svg"}));
}

TEST_F(WorldDrawTest, PlacesSpritesThroughTheMainCamera) {
  camera->transform().localPosition = {1, 2, -10};
  SpriteRenderer* s = Sprite("a", "Default", 0, {2, 3, 0});  // one unit right of and above the camera
  s->size = {1.5f, 1};
  // The size takes the scale's magnitude, 1.5 * 2 * 80 = 240 px, while its sign becomes flipX.
  s->transform().localScale = {-2, 1, 1};
  s->transform().localRotation = 30;
  s->color = {1, 0, 0, 0.5f};
  DrawList list;
  WorldDrawBuilder::Build(list);
  EXPECT_EQ(list.width, 400);
  EXPECT_EQ(list.height, 800);
  EXPECT_EQ(list.clearColor, camera->backgroundColor);
  ASSERT_EQ(list.commands.size(), 1u);
  const DrawCommand& c = list.commands[0];
  EXPECT_EQ(c.kind, DrawCommand::Kind::Picture);
  // The screen's centre is (200, 400) and one unit is 80 px, so an offset of one unit each way
  // gives (280, 480).
  EXPECT_NEAR(c.centre.x, 200 + 80, 1e-3);
  EXPECT_NEAR(c.centre.y, 400 + 80, 1e-3);
  EXPECT_NEAR(c.size.x, 1.5f * 2 * 80, 1e-3);
  EXPECT_NEAR(c.size.y, 80, 1e-3);
  EXPECT_FLOAT_EQ(c.rotation, 30);
  EXPECT_TRUE(c.flipX) << "a negative x scale mirrors the picture";
  EXPECT_EQ(c.color, s->color);
}

TEST_F(WorldDrawTest, WithoutACameraNothingIsDrawn) {
  Sprite("a");
  // The camera component stays alive and enabled; losing the tag alone is enough.
  camera->gameObject().tag = "Untagged";
  DrawList list;
  // A leftover command shows that Build empties the list it is given, even when it has nothing to
  // draw. The screen size is still filled in.
  list.commands.emplace_back();
  WorldDrawBuilder::Build(list);
  EXPECT_TRUE(list.commands.empty());
  EXPECT_EQ(list.width, 400);
}

TEST_F(WorldDrawTest, ParticlesDrawOnTheirRenderersLayer) {
  // The sprite names its layer before the layer is registered and still lands on it, so the name
  // has to be looked up when the list is built.
  Sprite("above", "Front", 0);
  SortingLayers::Register("Front");
  Sprite("below", "Default", 10);
  GameObject* o = scene().CreateGameObject("cloudparticle");
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->burstCount = 3;
  ps->startSpeedMin = ps->startSpeedMax = 0;
  ps->startSizeMin = ps->startSizeMax = 0.5f;
  auto* pr = o->AddComponent<ParticleSystemRenderer>();
  pr->sortingLayerName = "Particle";
  // Play emits the burst immediately, so the particles can be drawn without a single engine frame.
  ps->Play();
  EXPECT_EQ(Order(), (std::vector<std::string>{"below.svg", "rect", "rect", "rect", "above.svg"}));
  // The renderer's sprite applies to particles already alive. Index 1 is the first of them, after
  // "below", and its 0.5 units make 40 px.
  pr->sprite = "puff.svg";
  DrawList list;
  WorldDrawBuilder::Build(list);
  ASSERT_EQ(list.commands.size(), 5u);
  EXPECT_EQ(list.commands[1].asset, "puff.svg");
  EXPECT_NEAR(list.commands[1].size.x, 40, 1e-3);
}

// --- Particle simulation ---

class ParticleSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.scenes().Register("S", [](Scene&) {});
    engine.scenes().LoadNow("S");
  }
  // The system comes back stopped, so a test can still change its settings before Play.
  ParticleSystem* Make() {
    auto* ps = engine.scenes().active().CreateGameObject("fx")->AddComponent<ParticleSystem>();
    ps->burstCount = 20;
    ps->startLifetimeMin = 0.5f;
    ps->startLifetimeMax = 1.0f;
    ps->startSpeedMin = 1;
    ps->startSpeedMax = 3;
    ps->duration = 0.2f;
    ps->colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    return ps;
  }
  Runtime runtime;
  Engine engine;
};

TEST_F(ParticleSystemTest, BurstLivesItsLifetimeThenTheSystemStops) {
  ParticleSystem* ps = Make();
  EXPECT_FALSE(ps->isPlaying());
  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 20);
  // The checks fall at 0.45, 0.75 and 1.05 s. Lifetimes run from 0.5 to 1.0 s, so all, some and
  // none of the 20 particles are left.
  engine.RunFor(0.45);
  EXPECT_EQ(ps->particleCount(), 20) << "no particle lives less than 0.5 s";
  engine.RunFor(0.3);
  EXPECT_GT(ps->particleCount(), 0);
  EXPECT_LT(ps->particleCount(), 20);
  // The 0.2 s duration is long over; a system counts as playing while particles are still alive.
  EXPECT_TRUE(ps->isPlaying());
  engine.RunFor(0.3);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, SameSeedSameParticles) {
  ParticleSystem* a = Make();
  ParticleSystem* b = Make();
  ParticleSystem* c = Make();
  // The other two keep the default seed and must match each other particle by particle.
  c->randomSeed = 99;
  a->Play();
  b->Play();
  c->Play();
  // At 0.3 s no particle has reached its shortest lifetime of 0.5 s, so all three systems still
  // hold 20 and share the same indices.
  engine.RunFor(0.3);
  ASSERT_EQ(a->particleCount(), b->particleCount());
  bool differs = false;
  for (int i = 0; i < a->particleCount(); ++i) {
    EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
    EXPECT_EQ(a->particles()[i].color, b->particles()[i].color);
    differs |= !(a->particles()[i].position == c->particles()[i].position);
  }
  EXPECT_TRUE(differs) << "another seed gives another burst";
}

TEST_F(ParticleSystemTest, GravityFadeGrowthAndLoopingEmission) {
  ParticleSystem* ps = Make();
  ps->burstCount = 1;
  ps->startSpeedMin = ps->startSpeedMax = 0;
  ps->startLifetimeMin = ps->startLifetimeMax = 2;
  ps->gravityModifier = 1;
  ps->endSizeScale = 3;
  ps->loop = true;
  ps->duration = 0.5f;
  ps->Play();
  engine.RunFor(1.0);
  ASSERT_EQ(ps->particleCount(), 3) << "the start burst and one per completed half-second cycle";
  // This particle is 1 s into a 2 s life. Halfway, alpha has faded from 1 to 0.5 and the size
  // scale has grown from 1 towards 3, to 2. The fall is half of 9.81, about 4.9 units, with some
  // room for stepwise integration.
  const auto& first = ps->particles()[0];
  EXPECT_NEAR(first.position.y, -0.5f * 9.81f * 1.0f, 0.1f);
  EXPECT_NEAR(ps->ColorOf(first).a, 0.5f, 0.01f);
  EXPECT_NEAR(ps->SizeOf(first), first.startSize * 2, 1e-3);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  // The oldest particle reaches 1.5 s, still under its 2 s, and a system that kept looping would
  // have emitted a fourth by now.
  engine.RunFor(0.5);
  EXPECT_EQ(ps->particleCount(), 3) << "stopping ends emission, not the particles in flight";
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, SteadyRateEmitsOverTheDuration) {
  ParticleSystem* ps = Make();
  ps->burstCount = 0;
  ps->emissionRate = 30;
  ps->duration = 1;
  // A lifetime longer than the run means no particle dies, so the count equals the number emitted:
  // 30 per second for 1 s. The second second must add none.
  ps->startLifetimeMin = ps->startLifetimeMax = 5;
  ps->Play();
  engine.RunFor(2);
  EXPECT_NEAR(ps->particleCount(), 30, 1);
}

}  // namespace
