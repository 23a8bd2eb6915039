#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

// A named object of a scene: a transform plus components. Owned by its scene; keep Ref<GameObject>
// (not raw pointers) across frames.
class GameObject : public std::enable_shared_from_this<GameObject> {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool destroyed() const { return destroyed_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    // Game code asks the same objects for the same components every frame; the answers are kept
    // until a component comes or goes (a type_info pointer names the type well enough for that).
    const std::type_info* type = &typeid(T);
    for (const auto& [known, component] : lookups_) {
      if (known == type) return static_cast<T*>(const_cast<void*>(component));  // stored as the T* it was
    }
    T* found = nullptr;
    for (const auto& c : components_) {
      if (c->destroyed_) continue;
      if (auto* typed = dynamic_cast<T*>(c.get())) {
        found = typed;
        break;
      }
    }
    lookups_.emplace_back(type, static_cast<const void*>(found));
    return found;
  }

  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->destroyed_) out.push_back(typed);
    }
    return out;
  }

  // Searches this object and its descendants, depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* own = GetComponent<T>()) return own;
    for (Transform* child : transform_.children()) {
      if (auto* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
  }

  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }

  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  // Finds a descendant by name (depth first), active or not.
  GameObject* FindChild(std::string_view childName) const;

  // Scene-wide helpers over the active scene and the persistent scene.
  static GameObject* Find(std::string_view name);  // active objects only
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  static GameObject* Create(std::string name, GameObject* parent = nullptr);
  static void Destroy(GameObject* object);
  static void Destroy(Component* component);
  static void DontDestroyOnLoad(GameObject* object);

 private:
  friend class Scene;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto* c : GetComponents<T>()) out.push_back(c);
    for (Transform* child : transform_.children()) {
      child->gameObject().CollectInChildren<T>(out, includeInactive);
    }
  }
  void Attach(std::shared_ptr<Component> component);
  void MarkDestroyed();
  void AwakeComponents();
  void ReleaseDestroyedComponents();

  Scene* scene_;
  Transform transform_;
  bool active_ = true;
  bool destroyed_ = false;
  std::vector<std::shared_ptr<Component>> components_;
  // GetComponent's answers since the components last changed (null answers included).
  mutable std::vector<std::pair<const std::type_info*, const void*>> lookups_;
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

}  // namespace engine
