#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Component;

// Delayed calls and routine resumptions, run in due order (ties in the order they were scheduled).
// Entries whose component is gone, or whose routine was stopped, are dropped unrun.
class Scheduler {
 public:
  enum class Clock { Game, Real, Frame };

  void Call(Component* owner, Clock clock, double dueTime, std::function<void()> call);
  void Resume(Component* owner, std::weak_ptr<void> token, Clock clock, double dueTime,
              std::coroutine_handle<> handle);

  // Runs everything due at these clock readings that was scheduled before this call started.
  void Run(double gameTime, double realTime, uint64_t frame);
  size_t PendingCount() const { return entries_.size(); }
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    Clock clock;
    double due;
    uint64_t seq;
    std::weak_ptr<Component> owner;
    std::weak_ptr<void> token;
    bool isRoutine;
    std::coroutine_handle<> handle;
    std::function<void()> call;
  };
  bool IsDue(const Entry& e, double gameTime, double realTime, uint64_t frame) const;

  std::vector<Entry> entries_;
  uint64_t nextSeq_ = 0;
};

}  // namespace engine
