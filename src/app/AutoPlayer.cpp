/*
 * Plays the game by itself, sending pointer events like a finger's and recording one result per
 * game. BeforeStep is the acting half: it walks phase_ from waiting through aiming, sliding and
 * releasing, and sends at most one pointer event a call. AfterStep is the observing half: it
 * notices a new scene load, times how long the tower takes to settle and closes the game. ChooseX
 * supplies the drop position from ray casts on the tower and the outline of the current animal.
 * Both halves share phase_, current_ and finished_, and a scene load is what starts each new game
 * record.
 */
#include "app/AutoPlayer.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/KbCommonAction.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/LayerMask.h"
#include "engine/Physics2D.h"
#include "engine/Rigidbody2D.h"
#include "engine/SceneManager.h"
#include "engine/VectorArt.h"
#include "engine/ui/RectTransform.h"
#include "play/AnimalGenerator.h"
#include "play/AnimalTemplates.h"
#include "play/GameDirector.h"

using engine::GameObject;
using engine::Input;
using engine::Vec2;

namespace {

// Negative infinity loses every std::max and lies below any platform height, so an unsupported
// column can never decide where an animal rests.
constexpr float kNoSupport = -std::numeric_limits<float>::infinity();
constexpr float kProfileStep = 0.05f;
// Sampling from -4 to 4 in steps of 0.05 gives 161 heights. A drop at 2.5 can therefore look up
// columns to offset 1.5; anything further out reads as no support.
constexpr float kProfileHalfWidth = 4.0f;
constexpr float kContactTolerance = 0.1f;
// Animals taller than this are exchanged while exchanges last: they make wobbly towers.
constexpr float kAwkwardHeight = 2.2f;

// The lowest point of a convex part on the vertical line at x, or +inf when the line misses it.
float PartBottomAt(const engine::ArtPolygon& part, float x) {
  float bottom = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < part.size(); ++i) {
    const Vec2 a = part[i], b = part[(i + 1) % part.size()];
    // Edges that do not span x are skipped. On a vertical edge t stays 0 to avoid dividing by
    // zero, and the other end is still seen because the next edge starts there. For an edge from
    // (0,0) to (2,1), x = 0.5 gives t = 0.25 and a height of 0.25.
    if ((x < std::min(a.x, b.x)) || (x > std::max(a.x, b.x))) continue;
    const float t = b.x == a.x ? 0.0f : (x - a.x) / (b.x - a.x);
    bottom = std::min(bottom, a.y + (b.y - a.y) * t);
  }
  return bottom;
}

struct Column {
  float x;       // offset from the animal's pivot
  float bottom;  // lowest point of the animal in this column, relative to the pivot
};

// Samples the underside from left to right. Columns that miss every collider part are left out, so
// gaps in the shape need no support in ChooseX.
std::vector<Column> BottomProfile(const engine::VectorArt& art) {
  std::vector<Column> columns;
  const float half = art.Width() / 2;
  for (float x = -half; x <= half; x += kProfileStep) {
    float bottom = std::numeric_limits<float>::infinity();
    for (const auto& part : art.ColliderParts()) bottom = std::min(bottom, PartBottomAt(part, x));
    if (std::isfinite(bottom)) columns.push_back({x, bottom});
  }
  return columns;
}

// x of the centre of mass of the parts, relative to the pivot.
float CentreOfMassX(const engine::VectorArt& art) {
  // Sums signed triangles fanned from the origin. For the unit square the cross products add up to
  // area 1 and moment 0.5, so the centre is 0.5. The sign of the winding cancels in the division
  // as long as all parts wind the same way; zero area falls back to the pivot.
  double area = 0, moment = 0;
  for (const auto& part : art.ColliderParts()) {
    for (size_t i = 0; i < part.size(); ++i) {
      const Vec2 a = part[i], b = part[(i + 1) % part.size()];
      const double cross = static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
      area += cross / 2;
      moment += (a.x + b.x) * cross / 6;
    }
  }
  return area != 0 ? static_cast<float>(moment / area) : 0.0f;
}

bool Touching(const engine::Rigidbody2D& body) {
  const b2Body* native = body.body();
  if (!native) return false;
  // Box2D lists a contact as soon as the bounding boxes overlap, so each one must also be asked
  // whether the shapes really touch.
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
  // Widened to double before rounding, so that 1.234567 prints as 1.23 and not with the trailing
  // digits of a float.
  j["height"] = std::round(static_cast<double>(height) * 100.0) / 100.0;
  j["animals"] = animals;
  j["drops"] = drops;
  j["seconds"] = std::round(seconds * 1000.0) / 1000.0;
  return j.dump();
}

AutoPlayer::AutoPlayer(engine::Engine& engine, Options options, std::ostream* out)
    : engine_(engine), options_(options), out_(out) {}

// Looked up again on every call because loading a scene replaces its objects. Callers must handle
// null.
AnimalGenerator* AutoPlayer::Generator() const {
  GameObject* object = GameObject::Find("AnimalGenerator");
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
  // True means nothing is waiting to be reported; TrackSettle clears it when the first animal
  // joins the tower.
  settleReported_ = true;
  phase_ = Phase::Settling;
}

void AutoPlayer::EndGame() {
  // The score has to be read before LoadScene below. Without a generator, count and height keep
  // their defaults.
  if (AnimalGenerator* generator = Generator()) {
    current_.count = generator->score;
    current_.height = generator->scoreHeight;
  }
  current_.seconds = engine_.gameTime() - gameStart_;
  results_.push_back(current_);
  if (out_) *out_ << current_.ToJson() << std::endl;
  // Let go of the screen so the next game starts without a finger down.
  Input::PointerCancel();
  // After the last game no scene is loaded, and finished_ turns both BeforeStep and AfterStep into
  // no-ops.
  if (static_cast<int>(results_.size()) >= options_.games) {
    finished_ = true;
    return;
  }
  engine::SceneManager::LoadScene("GameScene");
  phase_ = Phase::WaitScene;
}

bool AutoPlayer::AnimalFell(const AnimalGenerator& generator) const {
  for (const auto& animal : generator.createdAnimals) {
    if (animal && animal->transform().position().y < options_.fallLineY) return true;
  }
  return false;
}

// Simulates a straight drop at each candidate x and returns the one with the lowest score.
// Rotation and sliding are not modelled. If every candidate is rejected, the result is the centre,
// 0.
float AutoPlayer::ChooseX(const AnimalGenerator& generator) const {
  const int layer = AnimalTemplates::AnimalLayer();
  const float fromY = generator.daiObject ? generator.daiObject->transform().position().y + 60.0f : 60.0f;
  std::vector<float> support;
  for (float x = -kProfileHalfWidth; x <= kProfileHalfWidth + 1e-4f; x += kProfileStep) {
    // Each ray starts 60 above the platform's pivot and is 120 long, so it finds the top of the
    // tower from 60 above to 60 below that pivot. The layer mask limits hits to the animal layer.
    auto hit = engine::Physics2D::Raycast({x, fromY}, {0, -1}, 120.0f, engine::LayerMask::Bit(layer));
    support.push_back(hit ? hit->point.y : kNoSupport);
  }
  auto supportAt = [&](float x) {
    // Inverse of the sampling loop: x = -4 gives index 0, x = 0 gives 80 and x = 4 gives 160.
    // Rounding absorbs the drift of the repeated float additions.
    const int i = static_cast<int>(std::lround((x + kProfileHalfWidth) / kProfileStep));
    if (i < 0 || i >= static_cast<int>(support.size())) return kNoSupport;
    return support[static_cast<size_t>(i)];
  };

  const engine::VectorArt& art = AnimalTemplates::Art(generator.animalNumber);
  const std::vector<Column> columns = BottomProfile(art);
  const float comX = CentreOfMassX(art);
  const float platformTop = generator.daiObject ? generator.daiObject->transform().position().y : -10.0f;

  float bestX = 0, bestScore = std::numeric_limits<float>::infinity();
  for (float cx = -2.5f; cx <= 2.5f + 1e-4f; cx += kProfileStep) {
    // Where the pivot comes to rest: the first column to touch decides.
    float rest = kNoSupport;
    bool overVoid = false;
    for (const Column& c : columns) {
      const float s = supportAt(cx + c.x);
      if (!std::isfinite(s) || s < platformTop) overVoid = true;
      // Support 1.0 under a bottom of -0.5 stops the pivot at 1.5, while support 0.2 under -0.6
      // would let it sink to 0.8. The higher value wins, since that column touches first.
      if (std::isfinite(s)) rest = std::max(rest, s - c.bottom);
    }
    // A position is dropped if even one column hangs over nothing or over something lower than the
    // platform.
    if (overVoid || !std::isfinite(rest)) continue;
    // The columns that touch there must hold the centre of mass between them.
    float left = std::numeric_limits<float>::infinity(), right = -left;
    for (const Column& c : columns) {
      if (supportAt(cx + c.x) - c.bottom >= rest - kContactTolerance) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
      }
    }
    // Prefer a broad, level footing under the centre of mass over a low but narrow one.
    const float margin = std::min(comX - left, right - comX);
    // Lower is better. Resting at 2 with margin 0.5 and cx = 1 scores 2 - 1 + 0.4 = 1.4, while
    // resting at 1 with margin 0.1 at the centre scores 1 + 3 - 0.2 = 3.8 and loses. A centre of
    // mass outside the footing makes the margin negative, which raises the score further.
    const float score = rest + (margin < 0.3f ? 3.0f : 0.0f) - 2.0f * std::min(margin, 1.0f) +
                        0.4f * std::fabs(cx);
    // The strict comparison keeps the leftmost of equal scores.
    if (score < bestScore) {
      bestScore = score;
      bestX = cx;
    }
  }
  return bestX;
}

// Measures game time from the newest animal's first contact until every body in the tower sleeps,
// and reports it once per animal through onSettled.
void AutoPlayer::TrackSettle(const AnimalGenerator& generator) {
  const auto& tower = generator.createdAnimals;
  // Growth of the tower arms a new measurement, even if the previous one was never reported; -1
  // marks that contact has not happened yet.
  if (tower.size() > watchedCount_) {
    watchedCount_ = tower.size();
    contactAt_ = -1;
    settleReported_ = false;
  }
  if (settleReported_ || tower.empty() || !tower.back()) return;
  const auto* last = tower.back()->GetComponent<engine::Rigidbody2D>();
  if (!last) return;
  // The first contact is kept, so a bounce that breaks it does not restart the clock.
  if (contactAt_ < 0 && Touching(*last)) contactAt_ = engine_.gameTime();
  if (contactAt_ < 0) return;
  for (const auto& animal : tower) {
    const auto* body = animal ? animal->GetComponent<engine::Rigidbody2D>() : nullptr;
    if (body && !body->IsSleeping()) return;
  }
  settleReported_ = true;
  if (onSettled) onSettled(engine_.gameTime() - contactAt_);
}

void AutoPlayer::BeforeStep() {
  if (finished_) return;
  AnimalGenerator* generator = Generator();
  if (!generator || !generator->gameDirector) return;
  switch (phase_) {
    case Phase::WaitScene:
    case Phase::Settling:
      // A press needs a frame or two to take effect before the scene is read again.
      if (waitFrames_ > 0) {
        --waitFrames_;
        break;
      }
      // Aiming waits for both an animal at the top and permission to drop, since either may be
      // missing while the last one settles.
      if (AnimalGenerator::TopAnimal() && generator->canDrop) phase_ = Phase::Aim;
      break;
    case Phase::Aim: {
      GameObject* top = AnimalGenerator::TopAnimal();
      if (!top || !generator->canDrop) break;
      GameObject* change = GameObject::Find("ChangeAnimalButton");
      // exchangeTried_ is reset in BeginGame, so the button is pressed at most once a game. After
      // the press the phases return to Aim, and the drop is planned for whatever animal is current
      // then.
      if (!exchangeTried_ && change && AnimalTemplates::SpriteSize(generator->animalNumber).y > kAwkwardHeight) {
        exchangeTried_ = true;
        const engine::Rect r = change->GetComponent<engine::RectTransform>()->ScreenRect();
        pressPoint_ = {r.x + r.width / 2, r.y + r.height / 2};
        Input::PointerDown(pressPoint_);
        phase_ = Phase::Press;
        break;
      }
      targetX_ = ChooseX(*generator);
      Input::PointerDown(ScreenAt(0));
      slideFrames_ = 3;
      phase_ = Phase::Slide;
      break;
    }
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
      // Read before the pointer goes up, so the record holds the number from before the drop takes
      // effect.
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
  // This must come before the checks below, so that gameStart_ and the settle state belong to the
  // new scene before they are used.
  if (engine_.scenes().loadCount() != sceneLoads_) {
    sceneLoads_ = engine_.scenes().loadCount();
    BeginGame();
  }
  AnimalGenerator* generator = Generator();
  if (!generator || !generator->gameDirector) return;
  TrackSettle(*generator);
  // A fallen animal, the director's own end flag and the time limit each end the game; the limit
  // stops a game that would otherwise never finish.
  if (AnimalFell(*generator) || generator->gameDirector->isGameEnded ||
      engine_.gameTime() - gameStart_ > options_.maxGameSeconds) {
    EndGame();
  }
}
