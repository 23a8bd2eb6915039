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
  HttpClient* client = nullptr;

  Routine Child() {
    steps.push_back("child-start");
    co_await WaitForSeconds{0.5f};
    steps.push_back("child-end@" + std::to_string(Time::frameCount()));
  }
  Routine Main() {
    steps.push_back("start@" + std::to_string(Time::frameCount()));
    co_await NextFrame{};
    steps.push_back("next@" + std::to_string(Time::frameCount()));
    co_await Child();
    co_await WaitForSecondsRealtime{0.25f};
    steps.push_back("real@" + std::to_string(Time::frameCount()));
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

  runner->steps.clear();
  runner->StartCoroutine(runner->Main());
  GameObject::Destroy(&runner->gameObject());
  engine.RunFor(1.0);  // the component is freed at the end of the first frame
  SUCCEED();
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
