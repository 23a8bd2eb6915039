#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
  DestroyAll();
  physics_.reset();
}

GameObject* Scene::CreateGameObject(std::string objectName, GameObject* parent) {
  auto object = std::make_shared<GameObject>(*this, std::move(objectName));
  GameObject* raw = object.get();
  objects_.push_back(std::move(object));
  if (parent) raw->transform().SetParent(&parent->transform(), false);
  return raw;
}

GameObject* Scene::Find(std::string_view objectName, bool includeInactive) const {
  for (const auto& o : objects_) {
    if (o->destroyed_ || o->name != objectName) continue;
    if (includeInactive || o->activeInHierarchy()) return o.get();
  }
  return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_) {
    if (!o->destroyed_ && o->tag == tag && o->activeInHierarchy()) return o.get();
  }
  return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> found;
  for (const auto& o : objects_) {
    if (!o->destroyed_ && o->tag == tag && o->activeInHierarchy()) found.push_back(o.get());
  }
  return found;
}

std::vector<GameObject*> Scene::Objects() const {
  std::vector<GameObject*> all;
  all.reserve(objects_.size());
  for (const auto& o : objects_) {
    if (!o->destroyed_) all.push_back(o.get());
  }
  return all;
}

PhysicsWorld& Scene::physics() {
  if (!physics_) physics_ = std::make_unique<PhysicsWorld>();
  return *physics_;
}

void Scene::QueueAwake(Component* component) { pendingAwake_.push_back(component->weak_from_this()); }

void Scene::EndBuild() {
  if (buildDepth_ == 0 || --buildDepth_ > 0) return;
  auto queued = std::move(pendingAwake_);
  pendingAwake_.clear();
  for (auto& weak : queued) {
    auto c = weak.lock();
    if (!c || c->awoken_ || c->destroyed_ || !c->owner_->activeInHierarchy()) continue;
    c->awoken_ = true;
    hooksChanged_ = true;
    c->Awake();
  }
}

template <class Fn>
void Scene::ForEachLiveComponent(Fn&& fn) {
  // Hooks may create objects or components; indices keep the walk valid, and newcomers wait for
  // the next frame. Plain pointers are safe here because destruction waits for the frame's end.
  const size_t objectCount = objects_.size();
  for (size_t i = 0; i < objectCount && i < objects_.size(); ++i) {
    GameObject* object = objects_[i].get();
    if (object->destroyed_ || !object->activeInHierarchy()) continue;
    const size_t componentCount = object->components_.size();
    for (size_t j = 0; j < componentCount && j < object->components_.size(); ++j) {
      Component* c = object->components_[j].get();
      if (c->destroyed_ || !c->enabled || !c->awoken_) continue;
      fn(*c);
      // A hook that switched its own object off stops the rest of that object's hooks.
      if (!object->activeSelf()) break;
    }
  }
}

void Scene::RebuildHookLists() {
  updaters_.clear();
  unstarted_.clear();
  for (const auto& object : objects_) {
    if (object->destroyed_) continue;
    for (const auto& c : object->components_) {
      if (c->destroyed_) continue;
      if (c->started_ && c->hasUpdate_) updaters_.push_back({object.get(), c.get()});
      if (c->awoken_ && !c->started_) unstarted_.push_back({object.get(), c.get()});
    }
  }
  hooksChanged_ = false;
}

bool Scene::AnyReadyToStart() const {
  return std::any_of(unstarted_.begin(), unstarted_.end(), [](const Hooked& h) {
    const Component& c = *h.component;
    return !c.started_ && !c.destroyed_ && c.enabled && h.object->activeInHierarchy();
  });
}

void Scene::StartPending() {
  if (hooksChanged_) RebuildHookLists();
  if (!AnyReadyToStart()) return;
  // Starts run in hook order over the whole scene, as objects woken during them must see.
  ForEachLiveComponent([](Component& c) {
    if (c.started_) return;
    c.started_ = true;
    c.Start();
  });
  hooksChanged_ = true;
}

void Scene::UpdateAll() {
  if (hooksChanged_) RebuildHookLists();
  // The same order and rules as a walk over every object, over the components that have an Update:
  // an object must be active when its turn comes, and a hook that switches its own object off
  // stops the rest of that object's hooks. Objects and components made during the walk wait for
  // the next frame (they have not started).
  const GameObject* current = nullptr;
  bool skipObject = false;
  for (const Hooked& h : updaters_) {
    if (h.object != current) {
      current = h.object;
      skipObject = h.object->destroyed_ || !h.object->activeInHierarchy();
    }
    if (skipObject) continue;
    Component* c = h.component;
    if (c->destroyed_ || !c->enabled || !c->hasUpdate_) continue;
    c->Update();
    if (!h.object->activeSelf()) skipObject = true;
  }
}

void Scene::BroadcastPause(bool paused) {
  ForEachLiveComponent([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Scene::FlushDestroyed() {
  while (hasDestroyed_) {
    hasDestroyed_ = false;
    hooksChanged_ = true;
    std::vector<std::shared_ptr<GameObject>> gone;
    for (auto& o : objects_) {
      if (o->destroyed_) gone.push_back(o);
      else o->ReleaseDestroyedComponents();
    }
    if (gone.empty()) continue;
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](const auto& o) { return o->destroyed_; }),
                   objects_.end());
    for (auto& o : gone) o->ReleaseDestroyedComponents();
  }
}

void Scene::DestroyAll() {
  for (auto& o : objects_) o->MarkDestroyed();
  FlushDestroyed();
}

std::vector<std::shared_ptr<GameObject>> Scene::Release(GameObject* root) {
  hooksChanged_ = true;
  std::vector<std::shared_ptr<GameObject>> moved;
  std::vector<GameObject*> family{root};
  for (size_t i = 0; i < family.size(); ++i) {
    for (Transform* child : family[i]->transform().children()) family.push_back(&child->gameObject());
  }
  for (GameObject* member : family) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& o) { return o.get() == member; });
    if (it == objects_.end()) continue;
    moved.push_back(*it);
    objects_.erase(it);
  }
  return moved;
}

void Scene::Adopt(std::vector<std::shared_ptr<GameObject>> objects) {
  hooksChanged_ = true;
  for (auto& o : objects) {
    o->scene_ = this;
    if (o->destroyed_) hasDestroyed_ = true;
    objects_.push_back(std::move(o));
  }
}

}  // namespace engine
