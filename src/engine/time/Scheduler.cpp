/*
 * Holds work until one of three clocks reaches its due value, then runs it for an owner that still
 * lives. Call and Resume append entries to one shared list, stamped from a rising counter. Run
 * moves the due entries out first and executes them afterwards, so work queued by a running entry
 * joins the list without disturbing the batch and waits for a later Run.
 */
#include "engine/time/Scheduler.h"

#include <algorithm>

#include "engine/core/Component.h"

namespace engine {

void Scheduler::Call(Component* owner, Clock clock, double dueTime, std::function<void()> call) {
  entries_.push_back({clock, dueTime, nextSeq_++, owner->weak_from_this(), {}, false, {}, std::move(call)});
}

void Scheduler::Resume(Component* owner, std::weak_ptr<void> token, Clock clock, double dueTime,
                       std::coroutine_handle<> handle) {
  std::weak_ptr<Component> weakOwner;
  if (owner) weakOwner = owner->weak_from_this();
  entries_.push_back({clock, dueTime, nextSeq_++, std::move(weakOwner), std::move(token), true, handle, {}});
}

bool Scheduler::IsDue(const Entry& e, double gameTime, double realTime, uint64_t frame) const {
  switch (e.clock) {
    // The tolerance absorbs rounding in summed time steps, which could otherwise delay an entry by
    // a frame. Frame counts are whole numbers and need none.
    case Clock::Game: return e.due <= gameTime + 1e-9;
    case Clock::Real: return e.due <= realTime + 1e-9;
    case Clock::Frame: return e.due <= static_cast<double>(frame);
  }
  return false;
}

void Scheduler::Run(double gameTime, double realTime, uint64_t frame) {
  const uint64_t limit = nextSeq_;
  std::vector<Entry> due;
  auto keep = entries_.begin();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->seq < limit && IsDue(*it, gameTime, realTime, frame)) {
      due.push_back(std::move(*it));
    } else {
      if (keep != it) *keep = std::move(*it);
      ++keep;
    }
  }
  entries_.erase(keep, entries_.end());
  // Next-frame resumptions first, then game-time work in due order, then real-time work.
  auto rank = [](Clock c) { return c == Clock::Frame ? 0 : c == Clock::Game ? 1 : 2; };
  std::sort(due.begin(), due.end(), [&](const Entry& a, const Entry& b) {
    if (rank(a.clock) != rank(b.clock)) return rank(a.clock) < rank(b.clock);
    if (a.clock != Clock::Frame && a.due != b.due) return a.due < b.due;
    return a.seq < b.seq;
  });
  for (auto& e : due) {
    auto owner = e.owner.lock();
    // Asked just before each entry, because an earlier one in the batch may have destroyed this
    // owner.
    if (!owner || !owner->alive()) continue;
    if (e.isRoutine) {
      owner->ResumeRoutine(e.handle, e.token);
    } else {
      e.call();
    }
  }
}

}  // namespace engine
