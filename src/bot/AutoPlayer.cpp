#include "bot/AutoPlayer.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "bot/TowerSnapshot.h"
#include "engine/services/AdNetwork.h"
#include "core/KbCommonAction.h"
#include "engine/draw/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/device/Input.h"
#include "engine/core/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/physics/PhysicsPose.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/draw/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "play/AnimalGenerator.h"
#include "play/AnimalTemplates.h"
#include "play/GameDirector.h"
#include "scenes/SceneObjectNames.h"

using engine::GameObject;
using engine::Input;
using engine::Vec2;

namespace {

// A plan whose simulated drop breaks the tower is worth an exchange while one is left.
constexpr float kExchangeCost = 900.0f;
constexpr int kMaxRotateTaps = 11;
// The worker runs its trials on this many threads (itself included): a choice comes twice as
// fast without taking the machine over.
constexpr int kPlanThreads = 2;
// Frames to wait after the last rotate tap: the turn takes 0.2 s and must end before the drop.
constexpr int kRotateSettleFrames = 16;

bool Touching(const engine::Rigidbody2D& body) {
  const b2Body* native = body.body();
  if (!native) return false;
  for (const b2ContactEdge* edge = native->GetContactList(); edge; edge = edge->next) {
    if (edge->contact->IsTouching()) return true;
  }
  return false;
}

}  // namespace

std::string AutoPlayer::GameResult::ToJson() const {
  nlohmann::ordered_json j;
  j["game"] = game;
  j["mode"] = mode;
  j["count"] = count;
  j["height"] = std::round(static_cast<double>(height) * 100.0) / 100.0;
  j["animals"] = animals;
  j["drops"] = drops;
  j["seconds"] = std::round(seconds * 1000.0) / 1000.0;
  return j.dump();
}

std::string AutoPlayer::Timing::ToJson() const {
  auto ms = [](double seconds) { return std::round(seconds * 1e5) / 100.0; };
  nlohmann::ordered_json j;
  j["plans"] = plans;
  j["plan_ms_total"] = ms(workerSeconds);
  j["plan_ms_worst"] = ms(worstWorkerSeconds);
  j["copy_ms_total"] = ms(copySeconds);
  j["copy_ms_worst"] = ms(worstCopySeconds);
  j["wait_ms_total"] = ms(waitSeconds);
  return j.dump();
}

AutoPlayer::AutoPlayer(engine::Engine& engine, Options options, std::ostream* out)
    : engine_(engine), options_(options), out_(out) {}

AnimalGenerator* AutoPlayer::Generator() const {
  GameObject* object = GameObject::Find(SceneObjectNames::AnimalGenerator);
  return object ? object->GetComponent<AnimalGenerator>() : nullptr;
}

Vec2 AutoPlayer::ScreenAt(float worldX) const {
  auto* camera = engine::Camera::main();
  if (!camera) return {};
  // The row of the camera's centre is open play field, clear of the top and bottom bands.
  const engine::Vec3 centre = camera->transform().position();
  return camera->WorldToScreenPoint({worldX, centre.y, 0}).xy();
}

void AutoPlayer::BeginGame() {
  current_ = GameResult{};
  current_.game = static_cast<int>(results_.size()) + 1;
  current_.mode = KbCommonAction::Instance()->groundMode == GroundMode::Small ? "small" : "normal";
  gameStart_ = engine_.gameTime();
  exchangeTried_ = false;
  watchedCount_ = 0;
  settleReported_ = true;
  phase_ = Phase::Settling;
}

void AutoPlayer::EndGame() {
  if (AnimalGenerator* generator = Generator()) {
    current_.count = generator->score;
    current_.height = generator->scoreHeight;
  }
  current_.seconds = engine_.gameTime() - gameStart_;
  results_.push_back(current_);
  if (out_) *out_ << current_.ToJson() << std::endl;
  // Let go of the screen so the end menu starts without a finger down.
  Input::PointerCancel();
  gameEnd_ = engine_.gameTime();
  phase_ = Phase::EndMenu;
}

void AutoPlayer::TapRetryOrStop() {
  if (engine_.gameTime() - gameEnd_ < options_.endMenuSeconds) return;
  if (static_cast<int>(results_.size()) >= options_.games) {
    finished_ = true;
    return;
  }
  GameObject* retry = GameObject::Find(SceneObjectNames::RetryButton);
  if (!retry) return;
  const engine::Rect r = retry->GetComponent<engine::RectTransform>()->ScreenRect();
  pressPoint_ = {r.x + r.width / 2, r.y + r.height / 2};
  Input::PointerDown(pressPoint_);
  phase_ = Phase::RetryRelease;
}

bool AutoPlayer::StartPlan(const AnimalGenerator& generator) {
  GameObject* top = AnimalGenerator::TopAnimal();
  const auto* collider = top ? top->GetComponent<engine::PolygonCollider2D>() : nullptr;
  const auto* body = top ? top->GetComponent<engine::Rigidbody2D>() : nullptr;
  if (!collider || !body) return false;
  DropPlanner::Animal animal;
  const engine::Vec3 scale = top->transform().lossyScale();
  for (const auto& part : collider->parts()) {
    std::vector<Vec2> scaled;
    for (const Vec2& p : part) scaled.push_back({p.x * scale.x, p.y * scale.y});
    animal.parts.push_back(std::move(scaled));
  }
  animal.hang = top->transform().position().xy();
  animal.angleDegrees = engine::PhysicsPose::Of(top->transform()).rotation;
  animal.density = collider->density();
  if (generator.animalMaterial) {
    animal.friction = generator.animalMaterial->friction;
    animal.bounciness = generator.animalMaterial->bounciness;
  }
  animal.linearDamping = body->drag();
  animal.angularDamping = body->angularDrag();

  DropPlanner::Ground ground;
  ground.layerMask = engine::LayerMask::Bit(AnimalTemplates::AnimalLayer());
  float halfWidth = 2.5f;
  if (generator.daiObject) {
    ground.centreY = generator.daiObject->transform().position().y;
    if (const auto* renderer = generator.daiObject->GetComponent<engine::SpriteRenderer>()) {
      halfWidth = renderer->bounds().width / 2;
    }
  }
  ground.topY = generator.PlatformTopY();
  // A little overhang past the platform edge may give a broader footing on a wide tower.
  ground.minX = -halfWidth - 0.3f;
  ground.maxX = halfWidth + 0.3f;

  DropPlanner::Options options;
  GameObject* rotate = GameObject::Find(SceneObjectNames::RotateButton2);
  options.maxTaps = rotate && rotate->activeInHierarchy() ? kMaxRotateTaps : 0;
  options.tapDegrees = AnimalGenerator::kRotateStep;
  options.threads = kPlanThreads;
  planner_.SetPhysics(engine::Physics2D::world().settings());
  // The game thread only takes a snapshot; the worker builds a tower of its own from it, while
  // the game's world keeps stepping.
  auto snapshot = std::make_shared<const TowerSnapshot>(DropPlanner::Snapshot(engine::Physics2D::world().native(), ground));
  ground.layerMask = 0xffffffffu;
  planning_ = std::async(std::launch::async, [this, snapshot, animal, ground, options] {
    const auto start = std::chrono::steady_clock::now();
    const std::unique_ptr<b2World> tower = snapshot->Build();
    TimedPlan timed{planner_.Choose(*tower, animal, ground, options), 0};
    timed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return timed;
  });
  thinkUntil_ = engine_.gameTime() + options_.thinkSeconds;
  return true;
}

void AutoPlayer::Think() {
  if (engine_.gameTime() < thinkUntil_ - 1e-9 || !planning_.valid()) return;
  if (!options_.waitForPlans && planning_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  const auto waitStart = std::chrono::steady_clock::now();
  const TimedPlan timed = planning_.get();
  plan_ = timed.plan;
  ++timing_.plans;
  timing_.workerSeconds += timed.seconds;
  timing_.worstWorkerSeconds = std::max(timing_.worstWorkerSeconds, timed.seconds);
  timing_.waitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - waitStart).count();
  GameObject* change = GameObject::Find(SceneObjectNames::ChangeAnimalButton);
  if (!exchangeTried_ && change && change->activeInHierarchy() && plan_.cost > kExchangeCost) {
    exchangeTried_ = true;
    PressButton(SceneObjectNames::ChangeAnimalButton);
    phase_ = Phase::Press;
    return;
  }
  targetX_ = plan_.x;
  tapsLeft_ = plan_.taps;
  phase_ = tapsLeft_ > 0 ? Phase::Tap : Phase::Touch;
}

void AutoPlayer::PressButton(const char* name) {
  GameObject* button = GameObject::Find(name);
  const engine::Rect r = button->GetComponent<engine::RectTransform>()->ScreenRect();
  pressPoint_ = {r.x + r.width / 2, r.y + r.height / 2};
  Input::PointerDown(pressPoint_);
}

void AutoPlayer::TrackSettle(const AnimalGenerator& generator) {
  const auto& tower = generator.createdAnimals;
  if (tower.size() > watchedCount_) {
    watchedCount_ = tower.size();
    contactAt_ = -1;
    settleReported_ = false;
  }
  if (settleReported_ || tower.empty() || !tower.back()) return;
  const auto* last = tower.back()->GetComponent<engine::Rigidbody2D>();
  if (!last) return;
  if (contactAt_ < 0 && Touching(*last)) contactAt_ = engine_.gameTime();
  if (contactAt_ < 0) return;
  for (const auto& animal : tower) {
    const auto* body = animal ? animal->GetComponent<engine::Rigidbody2D>() : nullptr;
    if (body && !body->IsSleeping()) return;
  }
  settleReported_ = true;
  if (onSettled) onSettled(engine_.gameTime() - contactAt_);
}

bool AutoPlayer::HandleInterruptions() {
  if (interruptionPressed_) {
    Input::PointerUp(pressPoint_);
    interruptionPressed_ = false;
    return true;
  }
  // A full-screen ad is closed as a player would: with its close button, once it is offered.
  // A rewarded video is never watched to its end.
  if (GameObject* ad = GameObject::Find(engine::AdNetwork::kFullScreenObjectName); ad && ad->activeInHierarchy()) {
    GameObject* close = GameObject::Find(engine::AdNetwork::kCloseButtonObjectName);
    if (close && close->activeInHierarchy()) {
      PressButton(engine::AdNetwork::kCloseButtonObjectName);
      interruptionPressed_ = true;
    }
    return true;
  }
  // The bot watches no video for a continue either: it gives up.
  if (GameObject* offer = GameObject::Find(SceneObjectNames::ContinuePanel); offer && offer->activeInHierarchy()) {
    PressButton(SceneObjectNames::ContinueGiveUpButton);
    interruptionPressed_ = true;
    return true;
  }
  return false;
}

void AutoPlayer::BeforeStep() {
  if (finished_) return;
  if (HandleInterruptions()) return;
  AnimalGenerator* generator = Generator();
  if (!generator || !generator->gameDirector) return;
  switch (phase_) {
    case Phase::EndMenu:
      TapRetryOrStop();
      break;
    case Phase::RetryRelease:
      // The retry reloads the scene a moment later; the next game begins with that load.
      Input::PointerUp(pressPoint_);
      phase_ = Phase::WaitScene;
      break;
    case Phase::WaitScene:
    case Phase::Settling:
      // A press needs a frame or two to take effect before the scene is read again.
      if (waitFrames_ > 0) {
        --waitFrames_;
        break;
      }
      if (AnimalGenerator::TopAnimal() && generator->canDrop) phase_ = Phase::Aim;
      break;
    case Phase::Aim: {
      GameObject* top = AnimalGenerator::TopAnimal();
      if (!top || !generator->canDrop) break;
      const auto copyStart = std::chrono::steady_clock::now();
      const bool started = StartPlan(*generator);
      const double copy = std::chrono::duration<double>(std::chrono::steady_clock::now() - copyStart).count();
      timing_.copySeconds += copy;
      timing_.worstCopySeconds = std::max(timing_.worstCopySeconds, copy);
      if (started) phase_ = Phase::Think;
      break;
    }
    case Phase::Think:
      if (!AnimalGenerator::TopAnimal() || !generator->canDrop) break;
      Think();
      break;
    case Phase::Tap:
      PressButton(SceneObjectNames::RotateButton2);
      phase_ = Phase::TapRelease;
      break;
    case Phase::TapRelease:
      Input::PointerUp(pressPoint_);
      if (--tapsLeft_ > 0) {
        phase_ = Phase::Tap;
      } else {
        waitFrames_ = kRotateSettleFrames;
        phase_ = Phase::Touch;
      }
      break;
    case Phase::Touch:
      if (waitFrames_ > 0) {
        --waitFrames_;
        break;
      }
      Input::PointerDown(ScreenAt(0));
      slideFrames_ = 3;
      phase_ = Phase::Slide;
      break;
    case Phase::Press:
      Input::PointerUp(pressPoint_);
      waitFrames_ = 2;
      phase_ = Phase::Settling;
      break;
    case Phase::Slide: {
      // Slide from the middle to the target over a few frames, as a finger would.
      const float x = targetX_ * (1.0f - static_cast<float>(slideFrames_ - 1) / 3.0f);
      Input::PointerMove(ScreenAt(x));
      if (--slideFrames_ <= 0) phase_ = Phase::Release;
      break;
    }
    case Phase::Release:
      current_.animals.push_back(generator->animalNumber);
      ++current_.drops;
      Input::PointerUp(ScreenAt(targetX_));
      waitFrames_ = 2;
      phase_ = Phase::Settling;
      break;
  }
}

void AutoPlayer::AfterStep() {
  if (finished_) return;
  if (engine_.scenes().loadCount() != sceneLoads_) {
    sceneLoads_ = engine_.scenes().loadCount();
    BeginGame();
  }
  AnimalGenerator* generator = Generator();
  if (!generator || !generator->gameDirector) return;
  if (phase_ == Phase::EndMenu || phase_ == Phase::RetryRelease) return;
  if (generator->gameDirector->isGameEnded) {
    // After the retry tap the old scene stays up for a moment; its end is already reported.
    if (results_.size() < static_cast<size_t>(current_.game)) EndGame();
    return;
  }
  TrackSettle(*generator);
  if (engine_.gameTime() - gameStart_ > options_.maxGameSeconds) {
    // An overlong last game is reported as it stands, which keeps a recording of it replayable
    // (a replay has no bot to end it); an earlier one is ended for real so the retry can follow.
    const bool last = static_cast<int>(results_.size()) + 1 >= options_.games;
    if (!last) generator->gameDirector->RunGameOverAction();
    EndGame();
    if (last) finished_ = true;
  }
}
