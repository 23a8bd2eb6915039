#include "bot/DropPlanner.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>

#include "bot/TowerSnapshot.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/RestingSleeper.h"
#include "engine/time/Time.h"
#include "engine/draw/VectorArt.h"

using engine::Vec2;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kColumnStep = 0.05f;
constexpr float kProfileStep = 0.05f;
constexpr float kContactTolerance = 0.08f;
// A tower body that moved this far (units) in a simulated drop counts as a collapse.
constexpr float kCollapse = 0.5f;
constexpr float kFailCost = 1000.0f;
constexpr float kRestlessCost = 12.0f;
// Width of the landing area that the next animal will want to find level.
constexpr float kLandingWidth = 1.4f;

bool OnLayers(b2Fixture* fixture, uint32_t mask) {
  const auto* collider = reinterpret_cast<const engine::PolygonCollider2D*>(fixture->GetUserData().pointer);
  if (!collider) return mask == 0xffffffffu;
  return engine::LayerMask::Contains(mask, collider->gameObject().layer);
}

class DownRay : public b2RayCastCallback {
 public:
  explicit DownRay(uint32_t mask) : mask_(mask) {}
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&, float fraction) override {
    if (fixture->IsSensor() || !OnLayers(fixture, mask_)) return -1.0f;
    y = point.y;
    return fraction;
  }
  float y = -kInf;

 private:
  uint32_t mask_;
};

// Height of the first surface met looking down at x, or -inf.
float SurfaceAt(b2World& world, float x, float fromY, float toY, uint32_t mask) {
  DownRay ray(mask);
  world.RayCast(&ray, {x, fromY}, {x, toY});
  return ray.y;
}

std::vector<Vec2> Rotated(const std::vector<Vec2>& part, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  std::vector<Vec2> out;
  out.reserve(part.size());
  for (const Vec2& p : part) out.push_back({c * p.x - s * p.y, s * p.x + c * p.y});
  return out;
}

// Lowest point of a convex polygon on the vertical line at x, or +inf.
float BottomAt(const std::vector<Vec2>& part, float x) {
  float bottom = kInf;
  for (size_t i = 0; i < part.size(); ++i) {
    const Vec2 a = part[i], b = part[(i + 1) % part.size()];
    if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x)) continue;
    const float t = b.x == a.x ? 0.0f : (x - a.x) / (b.x - a.x);
    bottom = std::min(bottom, a.y + (b.y - a.y) * t);
  }
  return bottom;
}

struct Column {
  float x, bottom;
};

struct Shape {
  std::vector<Column> columns;
  float comX = 0;
};

Shape ShapeAt(const std::vector<std::vector<Vec2>>& parts, float angle) {
  std::vector<std::vector<Vec2>> turned;
  float minX = kInf, maxX = -kInf;
  double area = 0, moment = 0;
  for (const auto& part : parts) {
    turned.push_back(Rotated(part, angle));
    const auto& p = turned.back();
    for (size_t i = 0; i < p.size(); ++i) {
      const Vec2 a = p[i], b = p[(i + 1) % p.size()];
      minX = std::min(minX, a.x);
      maxX = std::max(maxX, a.x);
      const double cross = static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
      area += cross / 2;
      moment += (a.x + b.x) * cross / 6;
    }
  }
  Shape shape;
  shape.comX = area != 0 ? static_cast<float>(moment / area) : 0.0f;
  for (float x = minX; x <= maxX; x += kColumnStep) {
    float bottom = kInf;
    for (const auto& p : turned) bottom = std::min(bottom, BottomAt(p, x));
    if (std::isfinite(bottom)) shape.columns.push_back({x, bottom});
  }
  return shape;
}

b2Body* AddAnimal(b2World& world, const DropPlanner::Animal& animal, Vec2 at, float angle) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position = {at.x, at.y};
  def.angle = angle;
  def.linearDamping = animal.linearDamping;
  def.angularDamping = animal.angularDamping;
  b2Body* body = world.CreateBody(&def);
  for (const auto& part : animal.parts) {
    if (part.size() < 3 || part.size() > b2_maxPolygonVertices) continue;
    if (std::fabs(engine::VectorArt::PolygonArea(part)) < 1e-4f) continue;
    std::vector<b2Vec2> points;
    for (const Vec2& p : part) points.push_back({p.x, p.y});
    b2PolygonShape shape;
    shape.Set(points.data(), static_cast<int32>(points.size()));
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = animal.density;
    fixture.friction = animal.friction;
    fixture.restitution = animal.bounciness;
    body->CreateFixture(&fixture);
  }
  return body;
}

}  // namespace


std::vector<DropPlanner::Candidate> DropPlanner::Candidates(b2World& world, const Animal& animal,
                                                            const Ground& ground,
                                                            const Options& options) const {
  // The tower's top surface, looked at from above.
  const float fromY = animal.hang.y + 50.0f;
  const float toY = ground.centreY - 20.0f;
  const float lo = ground.minX - 2.0f, hi = ground.maxX + 2.0f;
  std::vector<float> support;
  for (float x = lo; x <= hi + 1e-4f; x += kProfileStep) {
    const float y = SurfaceAt(world, x, fromY, toY, ground.layerMask);
    support.push_back(y >= ground.centreY ? y : -kInf);
  }
  auto supportAt = [&](float x) {
    const long i = std::lround((x - lo) / kProfileStep);
    if (i < 0 || i >= static_cast<long>(support.size())) return -kInf;
    return support[static_cast<size_t>(i)];
  };

  std::vector<Candidate> all;
  const float start = animal.angleDegrees * (b2_pi / 180.0f);
  for (int taps = 0; taps <= options.maxTaps; ++taps) {
    const float angle = start + static_cast<float>(taps) * options.tapDegrees * (b2_pi / 180.0f);
    const Shape shape = ShapeAt(animal.parts, angle);
    if (shape.columns.empty()) continue;
    std::vector<Candidate> here;
    for (float cx = ground.minX; cx <= ground.maxX + 1e-4f; cx += kProfileStep) {
      float rest = -kInf;
      int overVoid = 0;
      for (const Column& c : shape.columns) {
        const float s = supportAt(cx + c.x);
        if (!std::isfinite(s)) ++overVoid;
        else rest = std::max(rest, s - c.bottom);
      }
      if (!std::isfinite(rest)) continue;
      float left = kInf, right = -kInf;
      for (const Column& c : shape.columns) {
        if (supportAt(cx + c.x) - c.bottom >= rest - kContactTolerance) {
          left = std::min(left, c.x);
          right = std::max(right, c.x);
        }
      }
      // A broad footing under the centre of mass, low, little overhang into the void.
      const float margin = std::min(shape.comX - left, right - shape.comX);
      const float guess = (margin < 0.15f ? 3.0f : 0.0f) - 1.5f * std::min(margin, 0.8f) +
                          0.3f * rest + 0.05f * static_cast<float>(overVoid) + 0.2f * std::fabs(cx);
      here.push_back({cx, taps, guess});
    }
    std::sort(here.begin(), here.end(), [](const Candidate& a, const Candidate& b) { return a.guess < b.guess; });
    int kept = 0;
    std::vector<float> keptX;
    for (const Candidate& c : here) {
      if (kept >= options.candidatesPerRotation) break;
      bool near = false;
      for (float x : keptX) near = near || std::fabs(x - c.x) < 0.3f;
      if (near) continue;
      keptX.push_back(c.x);
      all.push_back(c);
      ++kept;
    }
  }
  return all;
}

namespace {

b2Vec2 LeaningGravity(const engine::PhysicsSettings& physics, float tiltDegrees) {
  const float tilt = tiltDegrees * (b2_pi / 180.0f);
  return {physics.gravity.x * std::cos(tilt) - physics.gravity.y * std::sin(tilt),
          physics.gravity.x * std::sin(tilt) + physics.gravity.y * std::cos(tilt)};
}

// The tower's highest point, or the platform's centre when nothing stands on it.
float TowerTop(b2World& world, const DropPlanner::Ground& ground) {
  float top = ground.centreY;
  for (b2Body* body = world.GetBodyList(); body; body = body->GetNext()) {
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
      if (OnLayers(f, ground.layerMask)) top = std::max(top, f->GetAABB(0).upperBound.y);
    }
  }
  return top;
}

// A tower body copied into the scratch world, and where it stood before the drop.
struct Tracked {
  b2Body* body;
  b2Vec2 start;
  float angle;
};

bool TakesPart(b2Fixture& f, uint32_t mask) { return !f.IsSensor() && OnLayers(&f, mask); }

// Rebuilds the platform and the tower in the scratch world as the snapshot holds them. Nothing is
// simplified: a copy whose deep bodies were made fixed ground, or whose contacts started from
// nothing, let towers stand that fell in the game.
std::vector<Tracked> CopyTower(const TowerSnapshot& snapshot, b2World& scratch) {
  const std::vector<b2Body*> built = snapshot.BuildInto(scratch);
  std::vector<Tracked> tower;
  for (size_t i = 0; i < built.size(); ++i) {
    const b2BodyDef& def = snapshot.bodies()[i].def;
    if (def.type == b2_dynamicBody) tower.push_back({built[i], def.position, def.angle});
  }
  return tower;
}

enum class Settling { Fell, Collapsed, Rested, StillMoving };

// The lowest top of the animal's or a tower body's fixtures: once one is below the platform's top,
// it has slipped off (the game offers a continue or ends).
float LowestTop(b2Body* dropped, const std::vector<Tracked>& tower) {
  auto topOf = [](b2Body* body) {
    float top = -kInf;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) top = std::max(top, f->GetAABB(0).upperBound.y);
    return top;
  };
  float lowest = topOf(dropped);
  for (const Tracked& t : tower) lowest = std::min(lowest, topOf(t.body));
  return lowest;
}

float WorstMove(const std::vector<Tracked>& tower) {
  float worst = 0;
  for (const Tracked& t : tower) worst = std::max(worst, (t.body->GetPosition() - t.start).Length());
  return worst;
}

// Steps the scratch world like the scene's until everything sleeps or the time is up; stops at
// once when something slips off the platform or the tower is plainly coming down.
Settling Settle(b2World& scratch, const engine::PhysicsSettings& physics, b2Body* dropped,
                const std::vector<Tracked>& tower, float platformTop, float seconds) {
  engine::RestingSleeper sleeper;
  const engine::RestingSleeper::Limits limits{physics.restSleepLinearSpeed, physics.restSleepAngularSpeed,
                                              physics.restSleepSeconds};
  const float dt = engine::Time::kFixedStep;
  const int steps = static_cast<int>(seconds / dt);
  for (int i = 1; i <= steps; ++i) {
    scratch.Step(dt, physics.velocityIterations, physics.positionIterations);
    sleeper.AfterStep(scratch, limits, dt);
    if (i % 6 != 0) continue;
    if (LowestTop(dropped, tower) < platformTop) return Settling::Fell;
    if (WorstMove(tower) > kCollapse) return Settling::Collapsed;
    bool allAsleep = !dropped->IsAwake();
    for (const Tracked& t : tower) allAsleep = allAsleep && !t.body->IsAwake();
    if (allAsleep) return Settling::Rested;
  }
  return Settling::StillMoving;
}

// How far the drop shook the tower, and where the mass of the whole tower now sits.
struct Shake {
  float disturbance = 0;  // summed moves and turns of the tower bodies
  float worst = 0;        // the largest move of one body
  float centreOfMassX = 0;
};

Shake ShakeOf(b2Body* dropped, const std::vector<Tracked>& tower) {
  Shake shake;
  float mass = dropped->GetMass();
  float comX = dropped->GetWorldCenter().x * mass;
  for (const Tracked& t : tower) {
    const float moved = (t.body->GetPosition() - t.start).Length();
    shake.worst = std::max(shake.worst, moved);
    shake.disturbance += moved + 0.3f * std::fabs(t.body->GetAngle() - t.angle);
    mass += t.body->GetMass();
    comX += t.body->GetWorldCenter().x * t.body->GetMass();
  }
  shake.centreOfMassX = comX / std::max(mass, 1e-6f);
  return shake;
}

// The new top surface over the platform: its highest point, and how uneven the most level landing
// area near it is for the next animal.
struct TopSurface {
  float highest = -kInf;
  float unevenness = 3.0f;
};

TopSurface TopSurfaceOf(b2World& scratch, const DropPlanner::Ground& ground, float oldTop) {
  TopSurface surface;
  std::vector<float> profile;
  for (float px = ground.minX; px <= ground.maxX + 1e-4f; px += 0.1f) {
    const float y = SurfaceAt(scratch, px, oldTop + 20.0f, ground.centreY - 20.0f, 0xffffffffu);
    profile.push_back(y);
    surface.highest = std::max(surface.highest, y);
  }
  const int window = static_cast<int>(kLandingWidth / 0.1f);
  float landing = kInf;
  for (size_t i = 0; i + static_cast<size_t>(window) <= profile.size(); ++i) {
    float lo = kInf, hi = -kInf;
    for (size_t j = i; j < i + static_cast<size_t>(window); ++j) {
      lo = std::min(lo, profile[j]);
      hi = std::max(hi, profile[j]);
    }
    if (!std::isfinite(lo)) continue;
    landing = std::min(landing, (hi - lo) + 0.5f * (surface.highest - hi));
  }
  if (std::isfinite(landing)) surface.unevenness = landing;
  return surface;
}

}  // namespace

struct DropPlanner::Tower {
  TowerSnapshot snapshot;
  float top;
};

DropPlanner::Outcome DropPlanner::Simulate(const Tower& source, const Animal& animal, const Ground& ground,
                                           const Trial& trial) const {
  simulations_.fetch_add(1, std::memory_order_relaxed);
  b2World scratch(LeaningGravity(physics_, trial.tiltDegrees));
  scratch.SetAllowSleeping(physics_.allowSleep);
  scratch.SetContinuousPhysics(physics_.continuousPhysics);
  const float top = source.top;
  const std::vector<Tracked> tower = CopyTower(source.snapshot, scratch);
  b2Body* dropped = AddAnimal(scratch, animal, {trial.x, animal.hang.y}, trial.angle);

  Outcome outcome;
  const Settling settling = Settle(scratch, physics_, dropped, tower, ground.topY, trial.seconds);
  if (settling == Settling::Fell || settling == Settling::Collapsed) {
    outcome.cost = kFailCost + (settling == Settling::Fell ? 10.0f : WorstMove(tower));
    return outcome;
  }
  outcome.restsAt = {dropped->GetPosition().x, dropped->GetPosition().y};
  const Shake shake = ShakeOf(dropped, tower);
  const TopSurface surface = TopSurfaceOf(scratch, ground, top);
  const Weights& w = weights_;
  outcome.safe = true;
  outcome.cost = w.disturbance * shake.disturbance + w.heightGain * (surface.highest - top) +
                 w.unevenness * surface.unevenness + w.centreOfMass * std::fabs(shake.centreOfMassX);
  // Still moving when a careful player would expect it to be still: something is about to go.
  if (settling == Settling::StillMoving) outcome.cost += kRestlessCost;
  return outcome;
}

std::vector<DropPlanner::Outcome> DropPlanner::SimulateAll(const Tower& tower, const Animal& animal,
                                                           const Ground& ground, const std::vector<Trial>& trials,
                                                           int threads) const {
  std::vector<Outcome> outcomes(trials.size());
  auto run = [&](size_t first, size_t stride) {
    for (size_t i = first; i < trials.size(); i += stride) outcomes[i] = Simulate(tower, animal, ground, trials[i]);
  };
  if (trials.empty()) return outcomes;
  const size_t helpers = std::min(trials.size(), static_cast<size_t>(std::max(threads, 1))) - 1;
  // Each trial only reads the snapshot and steps a scratch world of its own.
  std::vector<std::future<void>> running;
  for (size_t k = 1; k <= helpers; ++k) running.push_back(std::async(std::launch::async, run, k, helpers + 1));
  run(0, helpers + 1);
  for (auto& f : running) f.get();
  return outcomes;
}

DropPlanner::Plan DropPlanner::Choose(b2World& world, const Animal& animal, const Ground& ground,
                                      const Options& options) const {
  // Every trial rebuilds the tower from one snapshot of the world.
  const Tower tower{Snapshot(world, ground), TowerTop(world, ground)};
  const float start = animal.angleDegrees * (b2_pi / 180.0f);
  auto trialOf = [&](float x, int taps, float tilt) {
    return Trial{x, start + static_cast<float>(taps) * options.tapDegrees * (b2_pi / 180.0f), tilt, options.simSeconds};
  };
  struct Drop {
    float x;
    int taps;
  };
  // Simulates each drop (as given, with gravity leaning by `tilt`) and appends its plan.
  auto simulate = [&](const std::vector<Drop>& drops, float tilt, std::vector<Plan>& into) {
    std::vector<Trial> trials;
    for (const Drop& d : drops) trials.push_back(trialOf(d.x, d.taps, tilt));
    const std::vector<Outcome> outcomes = SimulateAll(tower, animal, ground, trials, options.threads);
    for (size_t i = 0; i < drops.size(); ++i) {
      const Outcome& o = outcomes[i];
      into.push_back({drops[i].x, drops[i].taps, o.cost + 0.02f * static_cast<float>(drops[i].taps), o.safe, o.restsAt});
    }
  };
  auto byCost = [](const Plan& a, const Plan& b) { return a.cost < b.cost; };

  std::vector<Drop> likely;
  for (const Candidate& c : Candidates(world, animal, ground, options)) likely.push_back({c.x, c.taps});
  std::vector<Plan> plans;
  simulate(likely, 0.0f, plans);
  if (plans.empty()) return Plan{};
  std::sort(plans.begin(), plans.end(), byCost);
  // Nothing held among the likely spots: look everywhere before giving up on this animal, from
  // the middle outwards, and stop at the first few that hold (any of them beats a fall).
  if (!plans.front().safe && options.searchStep > 0) {
    int found = 0;
    for (int ring = 0; found < options.robustChecks; ++ring) {
      const float offset = static_cast<float>(ring) * options.searchStep;
      if (-offset < ground.minX && offset > ground.maxX) break;
      std::vector<Drop> drops;
      for (int taps = 0; taps <= options.maxTaps; ++taps) {
        for (const float x : {offset, -offset}) {
          if (x < ground.minX || x > ground.maxX || (ring == 0 && std::signbit(x))) continue;
          drops.push_back({x, taps});
        }
      }
      const size_t before = plans.size();
      simulate(drops, 0.0f, plans);
      found += static_cast<int>(std::count_if(plans.begin() + static_cast<long>(before), plans.end(),
                                              [](const Plan& p) { return p.safe; }));
    }
    std::sort(plans.begin(), plans.end(), byCost);
  }

  // The best safe plans again with the drop point nudged both ways and with gravity leaning a
  // little to either side (a placement that only just holds fails that); the worst outcome
  // counts. Plans that fail this fall behind the ones that pass, and the next ones are tried.
  std::vector<Plan> robust;
  size_t next = 0;
  int tried = 0;
  while (static_cast<int>(robust.size()) < options.robustChecks && tried < options.robustBudget) {
    std::vector<Plan> batch;
    while (next < plans.size() && plans[next].safe &&
           static_cast<int>(robust.size() + batch.size()) < options.robustChecks &&
           tried + static_cast<int>(batch.size()) < options.robustBudget) {
      batch.push_back(plans[next++]);
    }
    if (batch.empty()) break;
    tried += static_cast<int>(batch.size());
    std::vector<Drop> left, right, same;
    for (const Plan& p : batch) {
      left.push_back({p.x - options.nudge, p.taps});
      right.push_back({p.x + options.nudge, p.taps});
      same.push_back({p.x, p.taps});
    }
    std::vector<Plan> varied;
    simulate(left, 0.0f, varied);
    simulate(right, 0.0f, varied);
    simulate(same, -options.tiltDegrees, varied);
    simulate(same, options.tiltDegrees, varied);
    for (size_t i = 0; i < batch.size(); ++i) {
      Plan plan = batch[i];
      for (size_t v = 0; v < 4; ++v) {
        const Plan& other = varied[v * batch.size() + i];
        plan.cost = std::max(plan.cost, other.cost);
        plan.safe = plan.safe && other.safe;
      }
      if (plan.safe) robust.push_back(plan);
    }
  }
  if (!robust.empty()) return *std::min_element(robust.begin(), robust.end(), byCost);
  // Held only as simulated: the best of those as they stand, then whatever came closest.
  return plans.front();
}

TowerSnapshot DropPlanner::Snapshot(b2World& world, const Ground& ground) {
  return TowerSnapshot::Take(world, [&ground](b2Fixture& f) { return TakesPart(f, ground.layerMask); });
}

std::unique_ptr<b2World> DropPlanner::TowerCopy(b2World& world, const Ground& ground) {
  return Snapshot(world, ground).Build();
}
