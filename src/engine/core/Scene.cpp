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

void Scene::StartPending() {
  ForEachLiveComponent([](Component& c) {
    if (c.started_) return;
    c.started_ = true;
    c.Start();
  });
}

void Scene::UpdateAll() {
  ForEachLiveComponent([](Component& c) {
    if (c.started_) c.Update();
  });
}

void Scene::BroadcastPause(bool paused) {
  ForEachLiveComponent([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Scene::FlushDestroyed() {
  while (hasDestroyed_) {
    hasDestroyed_ = false;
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
  for (auto& o : objects) {
    o->scene_ = this;
    if (o->destroyed_) hasDestroyed_ = true;
    objects_.push_back(std::move(o));
  }
}

}  // namespace engine
