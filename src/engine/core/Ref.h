#pragma once

#include <memory>

namespace engine {

// A reference that may outlive its target: it reads as null once the object or component is gone.
// Engine objects derive from enable_shared_from_this, so a Ref can be made from a plain pointer.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) weak_ = std::shared_ptr<T>(target->shared_from_this(), target);
  }
  T* get() const {
    auto locked = weak_.lock();
    return locked ? locked.get() : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }

 private:
  std::weak_ptr<T> weak_;
};

}  // namespace engine
