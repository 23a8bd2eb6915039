/*
 * Runs a component's delayed calls and coroutines. StartCoroutine takes over the routine's frame,
 * pairs it with a token and resumes it to its first wait; ResumeRoutine continues it later and
 * then clears away finished frames. Callers hold the token weakly, so a resume that comes after
 * the frame was destroyed finds it expired and does nothing.
 */
#include "engine/core/Component.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"

namespace engine {

Component::~Component() { DestroyRoutines(); }

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isActiveAndEnabled() const {
  return enabled && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::ScheduleCall(float delaySeconds, std::function<void()> call) {
  auto& engine = Engine::Current();
  // The scheduler takes an absolute time: a delay of 2 s asked for at game time 10 is due at 12.
  engine.scheduler().Call(this, Scheduler::Clock::Game, engine.gameTime() + delaySeconds, std::move(call));
}

void Component::StartCoroutine(Routine routine) {
  if (destroyed_ || routine.done()) return;
  RunningRoutine running{std::make_shared<int>(0), routine.Release()};
  // Token and handle are copied out first, because the push moves from running and the routine may
  // change routines_ while it runs.
  std::weak_ptr<void> token = running.token;
  auto handle = running.handle;
  routines_.push_back(std::move(running));
  ResumeRoutine(handle, token);
}

void Component::StopAllCoroutines() { DestroyRoutines(); }

void Component::ResumeRoutine(std::coroutine_handle<> handle, const std::weak_ptr<void>& token) {
  if (token.expired()) return;
  RoutineContext& ctx = RoutineContext::Current();
  // A routine can start another one, which nests this call; restoring the saved context gives the
  // outer routine its own back.
  const RoutineContext saved = ctx;
  ctx = RoutineContext{this, token};
  handle.resume();
  ctx = saved;
  ReapFinishedRoutines();
}

void Component::ReapFinishedRoutines() {
  auto firstDone = std::stable_partition(routines_.begin(), routines_.end(),
                                         [](const RunningRoutine& r) { return !r.handle.done(); });
  // Finished entries leave routines_ before their frames are destroyed, since destructors in a
  // frame may touch that list.
  std::vector<RunningRoutine> done(std::make_move_iterator(firstDone), std::make_move_iterator(routines_.end()));
  routines_.erase(firstDone, routines_.end());
  for (auto& r : done) r.handle.destroy();
}

void Component::DestroyRoutines() {
  // Destroying a frame can run destructors that start or stop routines; work on a detached list.
  auto routines = std::move(routines_);
  routines_.clear();
  for (auto& r : routines) {
    // The token goes first, so a resume tried during the frame's destruction is already refused.
    r.token.reset();
    if (r.handle) r.handle.destroy();
  }
}

}  // namespace engine
