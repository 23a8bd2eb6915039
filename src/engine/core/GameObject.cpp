/*
 * Carries out the life cycle of an object and its components: attaching, waking, marking as
 * destroyed and letting go. Waking happens at once, or goes to the scene's queue while a build is
 * open. Destruction takes two steps: Destroy only sets flags, and the scene's FlushDestroyed later
 * erases what is flagged and runs the OnDestroy hooks. Attaching, flagging and erasing components
 * also clear lookups_, so that GetComponent searches again.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/services/Log.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), scene_(&scene), transform_(*this) {}

GameObject::~GameObject() = default;

// Climbs towards the root, so one inactive or destroyed ancestor makes the whole branch below it
// inactive.
bool GameObject::activeInHierarchy() const {
  if (!active_ || destroyed_) return false;
  const Transform* parent = transform_.parent();
  return parent ? parent->gameObject().activeInHierarchy() : true;
}

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  if (activeInHierarchy()) AwakeComponents();
}

void GameObject::AwakeComponents() {
  // Components wake the first time their object is active in the hierarchy; children follow.
  for (size_t i = 0; i < components_.size(); ++i) {
    // Awake may attach further components and reallocate components_, so the loop goes by index
    // and works through a raw pointer.
    Component* c = components_[i].get();
    if (!c->awoken_ && !c->destroyed_) {
      if (scene_->building()) {
        scene_->QueueAwake(c);
      } else {
        // Set before the call, so that an Awake that switches its own object off and on does not
        // wake this component a second time.
        c->awoken_ = true;
        scene_->MarkHooksChanged();
        c->Awake();
      }
    }
  }
  // Iterates over a copy, because an Awake hook may change the list of children during the loop.
  for (Transform* child : std::vector<Transform*>(transform_.children())) {
    if (child->gameObject().active_) child->gameObject().AwakeComponents();
  }
}

void GameObject::Attach(std::shared_ptr<Component> component) {
  component->owner_ = this;
  Component* raw = component.get();
  components_.push_back(std::move(component));
  // Null answers are cached too, so a lookup made before this component came would otherwise keep
  // returning null.
  lookups_.clear();
  if (!activeInHierarchy()) return;
  if (scene_->building()) {
    scene_->QueueAwake(raw);
  } else {
    raw->awoken_ = true;
    scene_->MarkHooksChanged();
    raw->Awake();
  }
}

void GameObject::MarkDestroyed() {
  if (destroyed_) return;
  destroyed_ = true;
  for (auto& c : components_) c->destroyed_ = true;
  lookups_.clear();
  for (Transform* child : transform_.children()) child->gameObject().MarkDestroyed();
  scene_->hasDestroyed_ = true;
}

void GameObject::ReleaseDestroyedComponents() {
  // Shares ownership, so the components survive the erase and their hooks run when components_ no
  // longer holds them.
  std::vector<std::shared_ptr<Component>> gone;
  for (auto& c : components_) {
    if (c->destroyed_) gone.push_back(c);
  }
  if (gone.empty()) return;
  lookups_.clear();
  components_.erase(std::remove_if(components_.begin(), components_.end(),
                                   [](const auto& c) { return c->destroyed_; }),
                    components_.end());
  for (auto& c : gone) {
    // A component that never woke gets no OnDestroy, but DestroyRoutines is called for it either
    // way.
    if (c->awoken_) c->OnDestroy();
    c->DestroyRoutines();
  }
}

GameObject* GameObject::FindChild(std::string_view childName) const {
  for (Transform* child : transform_.children()) {
    if (child->gameObject().name == childName) return &child->gameObject();
    // A child's whole subtree comes before its next sibling: with children A (holding X) and X,
    // the nested X is returned.
    if (auto* deeper = child->gameObject().FindChild(childName)) return deeper;
  }
  return nullptr;
}

GameObject* GameObject::Find(std::string_view objectName) {
  auto& scenes = Engine::Current().scenes();
  if (auto* found = scenes.active().Find(objectName)) return found;
  return scenes.persistent().Find(objectName);
}

GameObject* GameObject::FindWithTag(std::string_view objectTag) {
  auto& scenes = Engine::Current().scenes();
  if (auto* found = scenes.active().FindWithTag(objectTag)) return found;
  return scenes.persistent().FindWithTag(objectTag);
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view objectTag) {
  auto& scenes = Engine::Current().scenes();
  auto found = scenes.active().FindGameObjectsWithTag(objectTag);
  auto more = scenes.persistent().FindGameObjectsWithTag(objectTag);
  found.insert(found.end(), more.begin(), more.end());
  return found;
}

GameObject* GameObject::Create(std::string objectName, GameObject* parent) {
  Scene& scene = parent ? parent->scene() : Engine::Current().scenes().active();
  return scene.CreateGameObject(std::move(objectName), parent);
}

void GameObject::Destroy(GameObject* object) {
  if (object) object->MarkDestroyed();
}

void GameObject::Destroy(Component* component) {
  if (!component || component->destroyed_) return;
  component->destroyed_ = true;
  component->owner_->lookups_.clear();
  component->owner_->scene_->hasDestroyed_ = true;
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  if (object->transform().parent()) {
    Log::Warning("DontDestroyOnLoad works on root objects only: " + object->name);
    return;
  }
  auto& scenes = Engine::Current().scenes();
  // Moving it again would only put the object at the end of the scene's hook order.
  if (&object->scene() == &scenes.persistent()) return;
  // Only the shared pointers change scene; the objects keep their addresses, so existing pointers
  // to them stay valid.
  scenes.persistent().Adopt(object->scene().Release(object));
}

}  // namespace engine
