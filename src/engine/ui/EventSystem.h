#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class GameObject;

// Routes the pointer to UI widgets once per frame: enter/exit, down, up, click (down and up on the
// same widget), drag and wheel. One event system is current at a time; a second one stays idle.
// The pointer ray cast is static and works without one.
class EventSystem : public Component {
 public:
  // After play changes the scene, presses are ignored this long (game time): the second tap of
  // a double tap on a button that left the last scene must not press what the new one shows there.
  static constexpr double kSceneChangeGuardSeconds = 0.3;

  // Movement (pixels) before a press turns into a drag; on a finger that is about 1 mm.
  static float DragThreshold();

  // Every object under the point whose graphic accepts hits, topmost first.
  static std::vector<GameObject*> RaycastAll(Vec2 screenPosition);
  static bool IsPointerOverUI(Vec2 screenPosition);
  // At the current pointer position.
  static bool IsPointerOverUI();

  static EventSystem* current();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // The widget holding the pointer, if any.
  GameObject* pressedObject() const;

 private:
  struct Target {
    Ref<Component> component;
    PointerHandler* handler() const;
  };
  enum class Role { Press, Drag, Scroll };
  static Target FindHandler(const std::vector<GameObject*>& hits, Role role);

  void Release(bool cancelled, Vec2 position);
  // A load is pending, a fade runs, or the last scene change is within the guard time.
  bool InSceneChange();

  Target hovered_;
  Target pressed_;
  Target dragTarget_;
  bool pointerHeld_ = false;
  bool dragging_ = false;
  bool eligibleForClick_ = false;
  Vec2 pressPosition_{};
  Vec2 lastPosition_{};
  Vec2 idlePosition_{};
  bool idle_ = false;  // last frame had no press, drag, move or wheel
  uint64_t seenChanges_ = 0;
  double changedAt_ = -1e9;
};

}  // namespace engine
