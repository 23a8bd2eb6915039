/*
 * Supplies the default flow, whose two steps fail at once from inside the call, and hands it out
 * until another flow, not owned here, is set.
 */
#include "engine/services/ReviewFlow.h"

namespace engine {
namespace {
ReviewFlow gNoFlow;
ReviewFlow* gCurrent = nullptr;
}  // namespace

void ReviewFlow::RequestReview(RequestDone done) {
  if (done) done(nullptr, "no review flow on this platform");
}

void ReviewFlow::LaunchReview(std::shared_ptr<Ticket> /*ticket*/, LaunchDone done) {
  if (done) done("no review flow on this platform");
}

ReviewFlow& ReviewFlow::Current() { return gCurrent ? *gCurrent : gNoFlow; }

void ReviewFlow::SetCurrent(ReviewFlow* flow) { gCurrent = flow; }

}  // namespace engine
