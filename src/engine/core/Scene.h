#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Component;
class PhysicsWorld;

// The objects of one loaded scene, with their own physics world. Objects are kept in creation
// order, which is also the order of their hooks.
class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }

  GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);
  GameObject* Find(std::string_view name, bool includeInactive = false) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  std::vector<GameObject*> Objects() const;
  size_t ObjectCount() const { return objects_.size(); }

  PhysicsWorld& physics();

  // While building (scene load, template instantiation), Awake waits until the build ends, so that
  // every object and field is in place before any component wakes.
  void BeginBuild() { ++buildDepth_; }
  void EndBuild();
  bool building() const { return buildDepth_ > 0; }

  // Frame steps, called by the engine.
  void StartPending();
  void UpdateAll();
  void BroadcastPause(bool paused);
  void FlushDestroyed();
  void DestroyAll();

  // Moves a root object with its descendants from one scene to another.
  void Adopt(std::vector<std::shared_ptr<GameObject>> objects);
  std::vector<std::shared_ptr<GameObject>> Release(GameObject* root);

  void QueueAwake(Component* component);
  // A component woke, started, went or moved: the lists of hooks to call are built again.
  void MarkHooksChanged() { hooksChanged_ = true; }

 private:
  struct Hooked {
    GameObject* object;
    Component* component;
  };

  template <class Fn>
  void ForEachLiveComponent(Fn&& fn);
  void RebuildHookLists();
  bool AnyReadyToStart() const;

  std::string name_;
  std::vector<std::shared_ptr<GameObject>> objects_;
  std::vector<std::weak_ptr<Component>> pendingAwake_;
  std::unique_ptr<PhysicsWorld> physics_;
  int buildDepth_ = 0;
  bool hasDestroyed_ = false;
  // In hook order: started components with an Update of their own, and woken ones not started yet
  // (asleep in an inactive hierarchy or disabled). Most frames only these are visited.
  std::vector<Hooked> updaters_;
  std::vector<Hooked> unstarted_;
  bool hooksChanged_ = true;
  friend class GameObject;
};

}  // namespace engine
