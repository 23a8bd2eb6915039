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
  Ref(T* target) : target_(target) {
    if (target) weak_ = std::shared_ptr<T>(target->shared_from_this(), target);
  }
  // Asking whether the target still lives only reads the count; locking it would write the count
  // twice, and game code reads its references many times a frame. The answer is the same.
  T* get() const { return weak_.expired() ? nullptr : target_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }

 private:
  T* target_ = nullptr;
  std::weak_ptr<T> weak_;
};

}  // namespace engine
