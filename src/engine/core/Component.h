#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/physics/Collision2D.h"
#include "engine/time/Routine.h"

namespace engine {

class GameObject;
class Transform;

// Behaviour attached to a GameObject. The engine calls the hooks; scheduled calls and routines
// started here die with the component.
class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;

  bool enabled = true;
  bool isActiveAndEnabled() const;
  // False once Destroy was called on the component or its object.
  bool alive() const { return !destroyed_; }

  virtual void Awake() {}
  virtual void Start() {}
  // The base does nothing and says so: components without an Update of their own are skipped in
  // later frames (most of a scene's components have none).
  virtual void Update() { hasUpdate_ = false; }
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
  virtual void OnDestroy() {}

  // Calls a member of this component after `delaySeconds` of game time. Nothing cancels it;
  // it is dropped if the component is gone by then.
  template <class T>
  void Invoke(void (T::*method)(), float delaySeconds) {
    T* self = static_cast<T*>(this);
    ScheduleCall(delaySeconds, [self, method] { (self->*method)(); });
  }
  void ScheduleCall(float delaySeconds, std::function<void()> call);

  // Runs the routine at once up to its first wait.
  void StartCoroutine(Routine routine);
  void StopAllCoroutines();
  size_t RunningRoutineCount() const { return routines_.size(); }

  // Engine side: resumes a suspended handle of one of this component's routines.
  void ResumeRoutine(std::coroutine_handle<> handle, const std::weak_ptr<void>& token);

  template <class T>
  T* GetComponent() const;

 private:
  friend class GameObject;
  friend class Scene;
  friend class Scheduler;

  struct RunningRoutine {
    std::shared_ptr<int> token;
    Routine::Handle handle;
  };

  void ReapFinishedRoutines();
  void DestroyRoutines();

  GameObject* owner_ = nullptr;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  bool hasUpdate_ = true;
  std::vector<RunningRoutine> routines_;
};

}  // namespace engine
