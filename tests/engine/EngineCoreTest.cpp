/*
 * Pins down the order in which the engine runs component callbacks, scheduled calls, destruction
 * and scene loads. Probe components write their callbacks to a trace that the tests compare line
 * by line, and count their updates separately. Tests load a scene through a builder function and
 * then advance simulated frames, so each check depends on whether a frame has ended yet. The last
 * test covers the transform arithmetic between parent and child without the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/core/Resources.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {

// Points at the running test's trace between SetUp and TearDown and is null otherwise. The engine
// is destroyed after TearDown, so what a probe traces at that point is dropped.
std::vector<std::string>* gTrace = nullptr;
void Trace(std::string line) {
  if (gTrace) gTrace->push_back(std::move(line));
}

// The label is read when a callback runs, not when the component is added, so the trace shows
// which fields were set by then. Updates are only counted, which keeps a line per frame out of the
// trace.
class Probe : public Component {
 public:
  std::string label = "probe";
  void Awake() override { Trace(label + ".Awake"); }
  void Start() override { Trace(label + ".Start"); }
  void Update() override { ++updates; }
  void OnDestroy() override { Trace(label + ".OnDestroy"); }
  // A and B add the frame number, so a scheduled call shows both its order and its moment.
  void A() { Trace(label + ".A@" + std::to_string(Time::frameCount())); }
  void B() { Trace(label + ".B@" + std::to_string(Time::frameCount())); }
  int updates = 0;
};

class EngineCoreTest : public ::testing::Test {
 protected:
  void SetUp() override { gTrace = &trace; }
  void TearDown() override { gTrace = nullptr; }
  // Registers the builder and runs it at once; when this returns, the scene is active and its
  // active objects are awake.
  Scene& Load(const std::string& name, SceneManager::Builder builder) {
    engine.scenes().Register(name, std::move(builder));
    engine.scenes().LoadNow(name);
    return engine.scenes().active();
  }
  std::vector<std::string> trace;
  Runtime runtime;
  Engine engine;
};

TEST_F(EngineCoreTest, SceneBuildWakesEveryObjectAfterFieldsAreSetThenStartsBeforeFirstUpdate) {
  Probe* probe = nullptr;
  Load("S", [&](Scene& s) {
    probe = s.CreateGameObject("P")->AddComponent<Probe>();
    probe->label = "configured";  // set after AddComponent, before Awake
    Trace("built");
  });
  // No frame has run yet: Awake follows the whole builder, and Start waits for the first frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"built", "configured.Awake"}));
  engine.Step();
  EXPECT_EQ(trace.back(), "configured.Start");
  EXPECT_EQ(probe->updates, 1);
}

TEST_F(EngineCoreTest, InactiveObjectWakesOnFirstActivationAndSkipsUpdates) {
  GameObject* object = nullptr;
  Probe* probe = nullptr;
  Load("S", [&](Scene& s) {
    object = s.CreateGameObject("P");
    // Switched off before the component is added, so that Awake has no moment at which to run
    // early.
    object->SetActive(false);
    probe = object->AddComponent<Probe>();
  });
  engine.RunFor(0.1);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(probe->updates, 0);
  object->SetActive(true);
  // Awake runs inside SetActive itself, without waiting for a frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"probe.Awake"}));
  engine.Step();
  EXPECT_EQ(probe->updates, 1);
}

TEST_F(EngineCoreTest, ScheduledCallsRunInDueOrderWithTiesInSchedulingOrder) {
  Probe* probe = nullptr;
  Load("S", [&](Scene& s) { probe = s.CreateGameObject("P")->AddComponent<Probe>(); });
  // Brings the frame count to 1, from which the calls below are timed, and gets Awake and Start
  // out of the way before the trace is cleared.
  engine.Step();
  trace.clear();
  // B is scheduled before A for the same moment and must also run first. The 0.25 s call is
  // scheduled after it but is due earlier, so it overtakes it.
  probe->Invoke(&Probe::B, 0.5f);
  probe->Invoke(&Probe::A, 0.25f);
  probe->Invoke(&Probe::A, 0.5f);
  engine.RunFor(1.0);
  // Scheduled at frame 1: 0.25 s later is frame 16 and 0.5 s later frame 31 at 60 Hz.
  EXPECT_EQ(trace, (std::vector<std::string>{"probe.A@16", "probe.B@31", "probe.A@31"}));
}

TEST_F(EngineCoreTest, ScheduledCallDiesWithItsComponentAndWithTheScene) {
  Probe* probe = nullptr;
  Load("S", [&](Scene& s) { probe = s.CreateGameObject("P")->AddComponent<Probe>(); });
  probe->Invoke(&Probe::A, 0.1f);
  GameObject::Destroy(&probe->gameObject());
  // Well past the 0.1 s delay, so a call that outlived its component would have run. The pointer
  // is dead from here on until the next Load assigns it again.
  engine.RunFor(0.5);
  Load("T", [&](Scene& s) { probe = s.CreateGameObject("Q")->AddComponent<Probe>(); });
  probe->Invoke(&Probe::A, 0.1f);
  // Loading another scene removes the probe without an explicit Destroy, and its pending call has
  // to go with it.
  Load("U", [](Scene&) {});
  engine.RunFor(0.5);
  for (const auto& line : trace) EXPECT_EQ(line.find(".A@"), std::string::npos) << line;
}

TEST_F(EngineCoreTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsReadNullAfterwards) {
  Probe* probe = nullptr;
  GameObject* child = nullptr;
  Load("S", [&](Scene& s) {
    GameObject* parent = s.CreateGameObject("Parent");
    probe = parent->AddComponent<Probe>();
    child = s.CreateGameObject("Child", parent);
  });
  // Refs are used because the raw pointers dangle after the frame, while a Ref can still be asked
  // whether its object exists.
  Ref<GameObject> childRef(child);
  Ref<Probe> probeRef(probe);
  GameObject::Destroy(&probe->gameObject());
  EXPECT_TRUE(childRef);  // still there until the frame ends
  // A lookup by name already skips an object marked for destruction, although its memory stays
  // valid until the frame ends.
  EXPECT_EQ(GameObject::Find("Parent"), nullptr);
  engine.Step();
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(probeRef);
  EXPECT_EQ(trace.back(), "probe.OnDestroy");
}

TEST_F(EngineCoreTest, PersistentObjectsSurviveSceneLoadsAndAreFoundByName) {
  Load("A", [](Scene& s) {
    GameObject* keep = s.CreateGameObject("Keeper");
    GameObject::DontDestroyOnLoad(keep);
    s.CreateGameObject("Local");
  });
  engine.scenes().Register("B", [](Scene& s) { s.CreateGameObject("Other"); });
  // Unlike LoadNow, this only requests the load, so code still running in the current scene keeps
  // its objects until the frame is over.
  SceneManager::LoadScene("B");
  EXPECT_NE(GameObject::Find("Local"), nullptr);  // the load waits for the end of the frame
  engine.Step();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
  EXPECT_NE(GameObject::Find("Keeper"), nullptr);
  EXPECT_NE(GameObject::Find("Other"), nullptr);
  EXPECT_EQ(GameObject::Find("Local"), nullptr);
}

TEST_F(EngineCoreTest, TemplatesInstantiateAtThePositionGivenAndWakeBeforeReturning) {
  Load("S", [](Scene&) {});
  Resources::Register("thing", [](Scene& s) {
    GameObject* o = s.CreateGameObject("thing(Clone)");
    o->AddComponent<Probe>()->label = "thing";
    return o;
  });
  GameObject* made = Resources::Instantiate("thing", Vec3{1, 2, 0}, 30);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->transform().position(), (Vec3{1, 2, 0}));
  EXPECT_FLOAT_EQ(made->transform().rotation(), 30);
  // The label is set after AddComponent but still appears in the trace, so Awake waits for the
  // template function to return and then runs before Instantiate does.
  EXPECT_EQ(trace, (std::vector<std::string>{"thing.Awake"}));
  EXPECT_EQ(Resources::Instantiate("missing"), nullptr);
}

TEST_F(EngineCoreTest, MainThreadQueueRunsPostedWorkDuringTheNextFrame) {
  Load("S", [](Scene&) {});
  bool ran = false;
  MainThreadQueue::Instance().Post([&] { ran = true; });
  EXPECT_FALSE(ran);
  engine.Step();
  EXPECT_TRUE(ran);
}

TEST(TransformTest, ChildFollowsParentRotationAndScale) {
  Engine engine;
  engine.scenes().Register("S", [](Scene&) {});
  // Create takes no scene argument, so an active one has to exist first.
  engine.scenes().LoadNow("S");
  GameObject* parent = GameObject::Create("P");
  GameObject* child = GameObject::Create("C", parent);
  parent->transform().localPosition = {10, 0, 0};
  parent->transform().localRotation = 90;
  parent->transform().localScale = {2, 2, 1};
  child->transform().localPosition = {1, 0, 0};
  const Vec3 p = child->transform().position();
  // Local to world goes scale, rotate, move: (1, 0) is doubled to (2, 0), turned by 90 degrees to
  // (0, 2) and moved by (10, 0) to (10, 2).
  EXPECT_NEAR(p.x, 10, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  child->transform().SetPosition({10, -4, 0});
  // Setting a world position does the reverse: (10, -4) less (10, 0) is (0, -4), turned back by 90
  // degrees it is (-4, 0), and divided by 2 it is (-2, 0).
  EXPECT_NEAR(child->transform().localPosition.x, -2, 1e-5);
  EXPECT_NEAR(child->transform().localPosition.y, 0, 1e-5);
}

}  // namespace
