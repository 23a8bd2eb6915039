#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "bot/DropPlanner.h"
#include "engine/core/Math.h"

namespace engine {
class Engine;
}

class AnimalGenerator;

// A bot that plays whole games through the real input path: it touches the screen at the pixel
// above the spot it chose, slides, lifts, and presses the exchange button by its screen position.
// Before each drop it tries candidate places and rotations in a scratch copy of the physics world
// (DropPlanner) and taps the rotate button as often as the chosen rotation needs. A game ends through
// the director's game-over sequence (an animal falls out, or the bot ends an overlong game); the
// bot prints one JSON line for it, lets the end menu come in and taps its retry button for the
// next game. After the last game it stops at the end menu.
//
// The app drives it around every frame: BeforeStep() queues this frame's input, AfterStep()
// watches the outcome.
class AutoPlayer {
 public:
  struct Options {
    int games = 1;
    // Game time between the game over and the retry tap (or the stop after the last game):
    // the end menu is in place and the camera is back on the platform.
    double endMenuSeconds = 2.1;
    // A game that goes on this long (game time) is ended and reported as it stands.
    double maxGameSeconds = 3600;
    // Drops are chosen on a worker thread, on a copy of the tower, while the game goes on; the
    // bot acts on its choice this much game time after the animal appeared, like a player
    // having a look first.
    double thinkSeconds = 0.25;
    // True: when the choice is not ready by then, the game waits for it (headless runs stay
    // repeatable); false: the bot keeps looking for as long as it needs (a window never stalls).
    bool waitForPlans = true;
  };

  struct GameResult {
    int game = 0;
    std::string mode;
    int count = 0;
    float height = 0;
    std::vector<int> animals;
    int drops = 0;
    double seconds = 0;
    std::string ToJson() const;
  };

  AutoPlayer(engine::Engine& engine, Options options, std::ostream* out);

  void BeforeStep();
  void AfterStep();
  bool Finished() const { return finished_; }
  const std::vector<GameResult>& results() const { return results_; }
  // Wall-clock time of the bot's choices: on the worker (which rebuilds the tower and tries the
  // drops), and on the game thread, which takes the tower's snapshot for the worker (the copy
  // figures) and, when plans are waited for, waits for a choice not ready in time (the bot
  // thinking, not the game running).
  struct Timing {
    int plans = 0;
    double workerSeconds = 0;
    double worstWorkerSeconds = 0;
    double copySeconds = 0;
    double worstCopySeconds = 0;
    double waitSeconds = 0;
    std::string ToJson() const;
  };
  const Timing& timing() const { return timing_; }

  // Called after every settle time measurement: from the first contact of the animal dropped
  // last to the moment the whole tower sleeps (benchmarks collect these).
  std::function<void(double seconds)> onSettled;

 private:
  enum class Phase { WaitScene, Aim, Think, Press, Tap, TapRelease, Touch, Slide, Release, Settling, EndMenu, RetryRelease };

  AnimalGenerator* Generator() const;
  // Full-screen ads and the continue offer: true while one keeps the bot from playing on.
  bool HandleInterruptions();
  void BeginGame();
  void EndGame();
  void TapRetryOrStop();
  // Starts choosing the waiting animal's drop on the worker; false when there is nothing to plan.
  bool StartPlan(const AnimalGenerator& generator);
  // Acts on the chosen drop once it is due and ready.
  void Think();
  void PressButton(const char* name);
  void TrackSettle(const AnimalGenerator& generator);
  engine::Vec2 ScreenAt(float worldX) const;

  engine::Engine& engine_;
  Options options_;
  std::ostream* out_;
  std::vector<GameResult> results_;
  GameResult current_;
  Phase phase_ = Phase::WaitScene;
  bool interruptionPressed_ = false;
  uint64_t sceneLoads_ = 0;
  double gameStart_ = 0;
  double gameEnd_ = 0;
  float targetX_ = 0;
  engine::Vec2 pressPoint_{};
  int slideFrames_ = 0;
  int waitFrames_ = 0;
  bool finished_ = false;
  bool exchangeTried_ = false;
  DropPlanner planner_;
  DropPlanner::Plan plan_;
  struct TimedPlan {
    DropPlanner::Plan plan;
    double seconds = 0;
  };
  std::future<TimedPlan> planning_;
  double thinkUntil_ = 0;
  int tapsLeft_ = 0;
  Timing timing_;
  // Settle timing.
  size_t watchedCount_ = 0;
  double contactAt_ = -1;
  bool settleReported_ = true;
};
