#include "engine/services/WebRequest.h"

#include "engine/core/Component.h"
#include "engine/time/Routine.h"

namespace engine {

void WebRequest::await_suspend(std::coroutine_handle<> h) {
  const RoutineContext ctx = RoutineContext::Current();
  // The completion arrives on the game thread; if the routine was stopped meanwhile, its frame
  // (and this awaiter) is gone, so the token is checked before anything is touched.
  client_.Send(request_, [this, ctx, h](HttpResponse response) {
    if (!ctx.Alive()) return;
    response_ = std::move(response);
    ctx.owner->ResumeRoutine(h, ctx.token);
  });
}

}  // namespace engine
