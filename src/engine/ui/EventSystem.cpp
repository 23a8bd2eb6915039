/*
 * Finds the widgets under the pointer and turns raw input into hover, press, drag, click and wheel
 * calls. Each Update casts a ray, picks a handler for each role by walking up from the topmost
 * hit, and compares it with the targets remembered from earlier frames. Those targets are held as
 * Refs and looked up again before use, because a callback may disable or destroy a widget. Release
 * ends a press on both the normal and the cancelled path.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Input.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/time/Time.h"
#include "engine/ui/InputField.h"
#include "engine/ui/SceneFader.h"
#include "engine/ui/UiWalker.h"

namespace engine {
namespace {
Ref<EventSystem> gCurrent;
}  // namespace

// At 200 dpi this is 8 pixels; below 125 dpi the floor of 5 applies.
float EventSystem::DragThreshold() { return std::max(5.0f, Screen::dpi() * 0.04f); }

std::vector<GameObject*> EventSystem::RaycastAll(Vec2 screenPosition) {
  std::vector<GameObject*> hits;
  for (Canvas* canvas : Canvas::AllInDrawOrder()) {
    UiWalker::Walk(*canvas, [&](const UiWalker::Visit& visit) {
      if (!visit.raycastable) return;
      const Rect& clip = visit.context.clip;
      // A clip rect without width means no clipping here, not that everything is hidden.
      if (clip.width > 0 && !clip.Contains(screenPosition)) return;
      // The point test first: it is cheaper than asking the components, and most widgets miss.
      if (!visit.context.frame.ContainsScreenPoint(screenPosition)) return;
      for (const auto& component : visit.object.components()) {
        const auto* graphic = dynamic_cast<const Graphic*>(component.get());
        if (graphic && graphic->alive() && graphic->enabled && graphic->raycastTarget) {
          hits.push_back(&visit.object);
          return;
        }
      }
    });
  }
  // Canvases are visited in drawing order, so the reversal puts the last drawn first.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

bool EventSystem::IsPointerOverUI(Vec2 screenPosition) { return !RaycastAll(screenPosition).empty(); }

bool EventSystem::IsPointerOverUI() { return IsPointerOverUI(Input::mousePosition()); }

EventSystem* EventSystem::current() {
  EventSystem* system = gCurrent.get();
  return system && system->alive() ? system : nullptr;
}

void EventSystem::Awake() {
  // The first live system to wake takes the role, and a later one does not displace it.
  if (!current()) gCurrent = this;
}

void EventSystem::OnDestroy() {
  if (gCurrent.get() == this) gCurrent = nullptr;
}

// Returns null once the widget is gone, disabled or inactive, so callers test the result each time
// instead of keeping the pointer.
PointerHandler* EventSystem::Target::handler() const {
  Component* c = component.get();
  if (!c || !c->isActiveAndEnabled()) return nullptr;
  return dynamic_cast<PointerHandler*>(c);
}

EventSystem::Target EventSystem::FindHandler(const std::vector<GameObject*>& hits, Role role) {
  if (hits.empty()) return {};
  // Only the topmost hit counts: what lies under it is covered. Events bubble up its parents.
  for (Transform* node = &hits.front()->transform(); node; node = node->parent()) {
    for (const auto& component : node->gameObject().components()) {
      if (!component->isActiveAndEnabled()) continue;
      auto* handler = dynamic_cast<PointerHandler*>(component.get());
      if (!handler) continue;
      const bool takes = role == Role::Press ? handler->HandlesPress()
                         : role == Role::Drag ? handler->HandlesDrag()
                                              : handler->HandlesScroll();
      if (takes) return {Ref<Component>(component.get())};
    }
  }
  return {};
}

GameObject* EventSystem::pressedObject() const {
  Component* c = pressed_.component.get();
  return c ? &c->gameObject() : nullptr;
}

bool EventSystem::InSceneChange() {
  if (!Engine::HasCurrent()) return false;
  SceneManager& scenes = Engine::Current().scenes();
  // The guard starts when this system first notices the new count: a change seen at 10.0 s blocks
  // input until 10.3 s.
  if (scenes.changeCount() != seenChanges_) {
    seenChanges_ = scenes.changeCount();
    changedAt_ = Time::time();
  }
  return scenes.HasPendingLoad() || SceneFader::IsFading() || Time::time() - changedAt_ < kSceneChangeGuardSeconds;
}

void EventSystem::Update() {
  if (current() != this) return;
  const Vec2 position = Input::mousePosition();
  if (InSceneChange()) {
    // A press held into a scene change is cancelled, so the widget gets its up event but no click.
    // Presses made during the guard are not recorded, so letting go of them later does nothing.
    if (pointerHeld_) Release(true, position);
    idle_ = false;
    return;
  }
  // Nothing to dispatch while the pointer rests untouched; the ray cast over every widget is the
  // costliest part of a frame with a big tower, so it is skipped then.
  const bool pointerBusy = pointerHeld_ || Input::GetMouseButtonDown(0) || Input::GetMouseButtonUp(0) ||
                           Input::mouseScrollDelta() != 0;
  if (!pointerBusy && idle_ && position == idlePosition_) return;
  // A busy frame leaves idle_ false, so one more cast follows a release even if the pointer rests,
  // and hover catches up with whatever the click changed.
  idle_ = !pointerBusy;
  idlePosition_ = position;
  const std::vector<GameObject*> hits = RaycastAll(position);

  const Target hover = FindHandler(hits, Role::Press);
  if (!(hover.component == hovered_.component)) {
    const Target previous = hovered_;
    // hovered_ is updated before the callbacks run, so they already see the new state.
    hovered_ = hover;
    if (auto* h = previous.handler()) h->OnPointerExit();
    if (auto* h = hover.handler()) h->OnPointerEnter();
  }

  if (Input::GetMouseButtonDown(0)) {
    // A new press while one is still held means its release was not handled; the old press is
    // ended first to keep down and up calls paired.
    if (pointerHeld_) Release(true, position);
    pressed_ = hover;
    dragTarget_ = FindHandler(hits, Role::Drag);
    pointerHeld_ = true;
    dragging_ = false;
    eligibleForClick_ = pressed_.component.get() != nullptr;
    pressPosition_ = lastPosition_ = position;
    // A press anywhere else ends the editing of a focused input field.
    InputField::DeactivateAllExcept(pressed_.component.get());
    if (auto* h = pressed_.handler()) h->OnPointerDown({position, pressPosition_, {}});
  } else if (pointerHeld_ && Input::GetMouseButton(0) && !(position == lastPosition_)) {
    const Vec2 moved = position - pressPosition_;
    if (!dragging_ && dragTarget_.handler() && moved.Length() >= DragThreshold()) {
      dragging_ = true;
      // A drag taken by another widget (a list under a button) cancels the click.
      if (!(dragTarget_.component == pressed_.component)) eligibleForClick_ = false;
      dragTarget_.handler()->OnBeginDrag({position, pressPosition_, position - lastPosition_});
    }
    if (dragging_) {
      // The handler is looked up again because OnBeginDrag may have disabled or destroyed the
      // widget. On the frame a drag begins, both calls are made.
      if (auto* h = dragTarget_.handler()) h->OnDrag({position, pressPosition_, position - lastPosition_});
    }
    lastPosition_ = position;
  }

  // If the button is no longer down but no up event came this frame, the release counts as
  // cancelled and cannot click.
  if (pointerHeld_ && !Input::GetMouseButton(0)) Release(!Input::GetMouseButtonUp(0), position);

  if (const float wheel = Input::mouseScrollDelta(); wheel != 0) {
    if (auto* h = FindHandler(hits, Role::Scroll).handler()) h->OnScroll(wheel);
  }
}

void EventSystem::Release(bool cancelled, Vec2 position) {
  const PointerEventData data{position, pressPosition_, position - lastPosition_};
  // The press state is copied and cleared before any callback, so a handler that leads back into
  // this class finds no press in progress.
  const Target pressed = pressed_;
  const Target drag = dragTarget_;
  const bool wasDragging = dragging_;
  const bool eligible = eligibleForClick_;
  pressed_ = {};
  dragTarget_ = {};
  pointerHeld_ = dragging_ = eligibleForClick_ = false;

  if (auto* h = pressed.handler()) h->OnPointerUp(data);
  if (!cancelled && eligible && pressed.handler()) {
    // The ray is cast anew because OnPointerUp may have moved or hidden widgets. A click needs the
    // same widget under the pointer as at the press.
    const Target under = FindHandler(RaycastAll(position), Role::Press);
    if (under.component == pressed.component) pressed.handler()->OnPointerClick(data);
  }
  // OnEndDrag is sent after a cancelled release too, so a drag that began gets its end while its
  // widget is still active.
  if (wasDragging) {
    if (auto* h = drag.handler()) h->OnEndDrag(data);
  }
}

}  // namespace engine
