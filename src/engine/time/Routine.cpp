/*
 * Turns each wait into an absolute due value on one of three scheduler clocks, tagged with the
 * owner and token from the thread's current RoutineContext, and logs exceptions that escape a
 * routine.
 */
#include "engine/time/Routine.h"

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/services/Log.h"
#include "engine/time/MainThreadQueue.h"

namespace engine {

RoutineContext& RoutineContext::Current() {
  thread_local RoutineContext context;
  return context;
}

// The exception ends here: the routine then reaches its final suspend, so a parent awaiting it
// continues as if it had returned.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("routine failed: ") + e.what());
  } catch (...) {
    Log::Error("routine failed with an unknown exception");
  }
}

namespace {
void ScheduleResume(Scheduler::Clock clock, double due, std::coroutine_handle<> h) {
  const RoutineContext& ctx = RoutineContext::Current();
  Engine::Current().scheduler().Resume(ctx.owner, ctx.token, clock, due, h);
}
}  // namespace

void WaitForSeconds::await_suspend(std::coroutine_handle<> h) const {
  ScheduleResume(Scheduler::Clock::Game, Engine::Current().gameTime() + seconds, h);
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> h) const {
  ScheduleResume(Scheduler::Clock::Real, Engine::Current().realTime() + seconds, h);
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const {
  // Counted in frames, not seconds: a wait begun in frame 41 is due at 42.
  ScheduleResume(Scheduler::Clock::Frame, static_cast<double>(Engine::Current().frameCount() + 1), h);
}

}  // namespace engine
