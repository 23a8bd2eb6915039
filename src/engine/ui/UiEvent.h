#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A list of listeners a widget calls in the order they were added (onClick, onValueChanged ...).
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  void Invoke(Args... args) const {
    // A listener may add or clear listeners; it must not pull the list from under the loop.
    const auto snapshot = listeners_;
    for (const auto& listener : snapshot) {
      if (listener) listener(args...);
    }
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace engine
