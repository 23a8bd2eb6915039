#pragma once

#include "engine/device/Input.h"
#include "engine/core/Math.h"

// Finger gestures for scene fixtures: each event is queued and followed by one frame, the way a
// real touch arrives. `Fixture` provides Step().
template <class Fixture>
class PointerSteps {
 public:
  void Down(engine::Vec2 p) { Then([&] { engine::Input::PointerDown(p); }); }
  void Move(engine::Vec2 p) { Then([&] { engine::Input::PointerMove(p); }); }
  void Up(engine::Vec2 p) { Then([&] { engine::Input::PointerUp(p); }); }
  void Cancel() { Then([] { engine::Input::PointerCancel(); }); }
  void Tap(engine::Vec2 p) {
    Down(p);
    Up(p);
  }

 private:
  template <class Event>
  void Then(Event&& queue) {
    queue();
    static_cast<Fixture*>(this)->Step();
  }
};
