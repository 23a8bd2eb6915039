#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/services/HttpClient.h"
#include "engine/services/WebRequest.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {

// Answers every request on the main-thread queue, the way a real client hands back completions.
class QueueAnsweringClient : public HttpClient {
 public:
  void Send(HttpRequest request, Completion onDone) override {
    ++sent;
    lastUrl = request.url;
    MainThreadQueue::Instance().Post([onDone] { onDone(HttpResponse{200, "pong", ""}); });
  }
  void Shutdown(double) override {}
  size_t InFlight() const override { return 0; }
  int sent = 0;
  std::string lastUrl;
};

class Runner : public Component {
 public:
  std::vector<std::string> steps;
  // Where the routines also note their steps; it outlives the component.
  std::vector<std::string>* journal = nullptr;
  HttpClient* client = nullptr;

  void Note(std::string step) {
    if (journal) journal->push_back(step);
    steps.push_back(std::move(step));
  }

  Routine Child() {
    Note("child-start");
    co_await WaitForSeconds{0.5f};
    Note("child-end@" + std::to_string(Time::frameCount()));
  }
  Routine Main() {
    Note("start@" + std::to_string(Time::frameCount()));
    co_await NextFrame{};
    Note("next@" + std::to_string(Time::frameCount()));
    co_await Child();
    co_await WaitForSecondsRealtime{0.25f};
    Note("real@" + std::to_string(Time::frameCount()));
  }
  Routine Fetch() {
    HttpRequest request;
    request.url = "http://127.0.0.1:1/ping";
    HttpResponse r = co_await WebRequest(*client, request);
    steps.push_back("got " + std::to_string(r.status) + " " + r.body);
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.scenes().Register("S", [this](Scene& s) { runner = s.CreateGameObject("R")->AddComponent<Runner>(); });
    engine.scenes().LoadNow("S");
  }
  Runtime runtime;
  Engine engine;
  Runner* runner = nullptr;
};

TEST_F(RoutineTest, RunsAtOnceToTheFirstWaitThenStepsThroughFramesChildrenAndRealTime) {
  runner->StartCoroutine(runner->Main());
  EXPECT_EQ(runner->steps, (std::vector<std::string>{"start@0"}));
  engine.RunFor(2.0);
  // Frame 1 resumes after NextFrame; the child waits 30 frames; real time is virtual here.
  EXPECT_EQ(runner->steps,
            (std::vector<std::string>{"start@0", "next@1", "child-start", "child-end@31", "real@46"}));
  EXPECT_EQ(runner->RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, StoppingOrDestroyingTheOwnerCancelsWithoutResuming) {
  runner->StartCoroutine(runner->Main());
  engine.Step();
  runner->StopAllCoroutines();
  engine.RunFor(1.0);
  EXPECT_EQ(runner->steps.back(), "child-start");

  // The component is freed at the end of the next frame, so its steps are read from the journal.
  std::vector<std::string> journal;
  runner->journal = &journal;
  const std::string started = "start@" + std::to_string(Time::frameCount());
  runner->StartCoroutine(runner->Main());
  GameObject::Destroy(&runner->gameObject());
  engine.RunFor(1.0);
  EXPECT_EQ(GameObject::Find("R"), nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{started})) << "the routine resumed after its owner went";
}

TEST_F(RoutineTest, AwaitingAWebRequestResumesWithTheResponseOnTheGameThread) {
  QueueAnsweringClient client;
  runner->client = &client;
  runner->StartCoroutine(runner->Fetch());
  EXPECT_EQ(client.sent, 1);
  EXPECT_TRUE(runner->steps.empty());
  engine.Step();
  EXPECT_EQ(runner->steps, (std::vector<std::string>{"got 200 pong"}));
}

TEST_F(RoutineTest, AResponseArrivingAfterTheRoutineWasStoppedIsDropped) {
  QueueAnsweringClient client;
  runner->client = &client;
  runner->StartCoroutine(runner->Fetch());
  runner->StopAllCoroutines();
  engine.Step();  // the completion runs against a dead token and must not touch the freed frame
  EXPECT_TRUE(runner->steps.empty());
}

}  // namespace
