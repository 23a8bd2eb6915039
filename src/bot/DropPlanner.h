#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsSettings.h"

class b2World;
class TowerSnapshot;

// Chooses where and at which rotation the bot drops the waiting animal, the way a careful player
// would: it tries candidate drops in a scratch copy of the physics world and keeps the one that
// leaves the tower undisturbed, low, flat on top and centred over the platform.
//
// Candidates come from a quick look at the tower's top surface (ray casts) against the animal's
// underside at each rotation; only the promising ones are simulated, and the safe ones again with
// the drop point nudged sideways and gravity leaning a little, so that the choice does not hinge
// on a lucky fraction of a unit. When no promising spot holds, every spot is tried. The copies keep
// the tower exactly as the game holds it (order, sleep, contact impulses): trials on a simplified
// copy let towers stand that then fell in the game.
class DropPlanner {
 public:
  struct Animal {
    std::vector<std::vector<engine::Vec2>> parts;  // convex collider parts, local units
    engine::Vec2 hang{};          // where the waiting animal's pivot hangs now
    float angleDegrees = 0;       // its rotation now (counter-clockwise)
    float density = 1;
    float friction = 0.4f;
    float bounciness = 0;
    float linearDamping = 0;
    float angularDamping = 0;
  };

  struct Ground {
    float centreY = 0;       // rays that end below this met no tower
    float topY = 0;          // the platform's top: anything whose top sinks below it has fallen off
    float minX = -2.5f;      // range of drop points worth trying
    float maxX = 2.5f;
    uint32_t layerMask = 0xffffffffu;  // layers of the platform and dropped animals (real world)
  };

  struct Plan {
    float x = 0;
    int taps = 0;        // rotate taps, each turning the animal by `tapDegrees`
    float cost = 0;
    bool safe = false;   // the simulated drop kept the tower standing
    engine::Vec2 restsAt{};  // where the simulated animal came to rest
  };

  struct Options {
    int maxTaps = 0;              // 0: the rotate button is not available
    float tapDegrees = -30.0f;
    int candidatesPerRotation = 5;
    int robustChecks = 3;         // safe plans wanted that also hold with the drop nudged
    int robustBudget = 8;         // at most this many plans tried nudged
    float searchStep = 0.1f;      // spacing of the wide search when no likely spot holds (0: none)
    float nudge = 0.1f;
    float tiltDegrees = 1.5f;
    float simSeconds = 4.0f;
    // Trials run side by side on this many threads; the choice is the same for any number.
    int threads = 1;
  };

  // What a simulated drop's outcome costs: how far it shook the tower, how much higher the top
  // went, how uneven the landing area it leaves is, and how far from the middle the tower's
  // mass sits.
  struct Weights {
    float disturbance = 4.0f;
    float heightGain = 6.0f;
    float unevenness = 1.5f;
    float centreOfMass = 0.5f;
  };
  void SetWeights(const Weights& weights) { weights_ = weights; }

  // The scratch worlds step like the scene's world: same gravity, iterations and sleep rule.
  void SetPhysics(const engine::PhysicsSettings& physics) { physics_ = physics; }

  Plan Choose(b2World& world, const Animal& animal, const Ground& ground, const Options& options) const;

  // The bodies with colliders on the ground's layers, as plain data: quick to take on the game
  // thread, so that a worker can rebuild the tower (TowerSnapshot::Build) and choose on the copy,
  // with a layer mask of all layers, while the game goes on with the real world.
  static TowerSnapshot Snapshot(b2World& world, const Ground& ground);
  // A world of its own holding a copy of the tower.
  static std::unique_ptr<b2World> TowerCopy(b2World& world, const Ground& ground);

  // Number of scratch simulations run so far (for the benchmark's report).
  long simulations() const { return simulations_.load(); }

 private:
  struct Candidate {
    float x;
    int taps;
    float guess;
  };

  // One simulated drop: where the animal goes in, at which angle (radians), with gravity leaning
  // by a few degrees or not, watched for at most `seconds`.
  struct Trial {
    float x;
    float angle;
    float tiltDegrees;
    float seconds;
  };
  // What the simulated drop came to: its cost (lower is better), whether the tower stood, and
  // where the animal came to rest (zero when it fell).
  struct Outcome {
    float cost = 0;
    bool safe = false;
    engine::Vec2 restsAt{};
  };

  std::vector<Candidate> Candidates(b2World& world, const Animal& animal, const Ground& ground,
                                    const Options& options) const;
  // The tower that trials drop onto, and its highest point before the drop.
  struct Tower;
  Outcome Simulate(const Tower& tower, const Animal& animal, const Ground& ground, const Trial& trial) const;
  std::vector<Outcome> SimulateAll(const Tower& tower, const Animal& animal, const Ground& ground,
                                   const std::vector<Trial>& trials, int threads) const;

  engine::PhysicsSettings physics_;
  Weights weights_;
  mutable std::atomic<long> simulations_{0};
};
