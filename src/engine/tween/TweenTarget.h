#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

// What "all tweens of a target" means: tweens made on an object's Transform or on one of its
// components are grouped under the object; other tweens can be grouped under any key.
struct TweenTarget {
  const void* key = nullptr;

  TweenTarget(const GameObject* object) : key(object) {}
  TweenTarget(const GameObject& object) : key(&object) {}
  TweenTarget(const Transform* transform) : key(transform ? &transform->gameObject() : nullptr) {}
  TweenTarget(const Transform& transform) : key(&transform.gameObject()) {}
  TweenTarget(const Component* component) : key(component ? &component->gameObject() : nullptr) {}
  static TweenTarget Key(const void* key) { return TweenTarget(key, 0); }

 private:
  TweenTarget(const void* k, int) : key(k) {}
};

}  // namespace engine
