/*
 * Turns queued raw events into a steady view of pointer, keys, text and scroll for each frame. The
 * event side only appends to the queue, and the getters read state that BeginFrame alone advances,
 * so all readers in a frame see the same values. BeginFrame clears the one-frame fields, ages the
 * touch, then applies events in order until one has to wait for the next frame. It must run once
 * per frame, before the game reads input.
 */
#include "engine/device/Input.h"

#include "engine/core/Runtime.h"

namespace engine {
namespace {

using EventKind = InputState::EventKind;
using Event = InputState::Event;
using State = InputState;

State& S() { return Runtime::Current().input(); }

// Key::Count is the array size, not a key; used as an index it would be past the end.
size_t Index(Key key) { return static_cast<size_t>(key); }

void MovePointer(State& s, Vec2 to) {
  // The delta adds up over several moves in one frame: from x = 10 to 15 and then 18 gives 8.
  s.touch.deltaPosition = s.touch.deltaPosition + (to - s.touch.position);
  s.touch.position = to;
  s.mouse = to;
}

}  // namespace

int Input::touchCount() { return S().hasTouch ? 1 : 0; }
// The index is ignored, as there is one touch at most. Check touchCount first, because the old
// touch data remains after the touch is gone.
Touch Input::GetTouch(int) { return S().touch; }
bool Input::GetMouseButton(int button) { return button == 0 && S().pointerHeld; }
bool Input::GetMouseButtonDown(int button) { return button == 0 && S().mouseDown; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && S().mouseUp; }
Vec2 Input::mousePosition() { return S().mouse; }
float Input::mouseScrollDelta() { return S().scroll; }
bool Input::GetKey(Key key) { return S().held[Index(key)]; }
bool Input::GetKeyDown(Key key) { return S().down[Index(key)]; }
bool Input::GetKeyUp(Key key) { return S().up[Index(key)]; }
const std::string& Input::inputString() { return S().text; }

void Input::PointerDown(Vec2 p) { S().queue.push_back({EventKind::Down, p, Key::Count, {}}); }
void Input::PointerMove(Vec2 p) { S().queue.push_back({EventKind::Move, p, Key::Count, {}}); }
void Input::PointerUp(Vec2 p) { S().queue.push_back({EventKind::Up, p, Key::Count, {}}); }
void Input::PointerCancel() { S().queue.push_back({EventKind::Cancel, {}, Key::Count, {}}); }
void Input::KeyDown(Key key) { S().queue.push_back({EventKind::KeyDown, {}, key, {}}); }
void Input::KeyUp(Key key) { S().queue.push_back({EventKind::KeyUp, {}, key, {}}); }
void Input::TextInput(const std::string& utf8) { S().queue.push_back({EventKind::Text, {}, Key::Count, utf8}); }
void Input::Scroll(float notches) {
  Event e{EventKind::Scroll, {}, Key::Count, {}};
  // The wheel amount travels in the y of the position field, where BeginFrame picks it up.
  e.position = {0, notches};
  S().queue.push_back(e);
}
bool Input::HasQueuedEvents() { return !S().queue.empty(); }

// Also drops queued events and held keys.
void Input::Reset() { S() = State{}; }

void Input::BeginFrame() {
  State& s = S();
  s.mouseDown = s.mouseUp = false;
  s.down.fill(false);
  s.up.fill(false);
  s.text.clear();
  s.scroll = 0;
  s.touch.deltaPosition = {};

  // A touch that ended last frame is gone now.
  if (s.hasTouch && (s.touch.phase == TouchPhase::Ended || s.touch.phase == TouchPhase::Canceled)) {
    s.hasTouch = false;
  } else if (s.hasTouch) {
    s.touch.phase = TouchPhase::Stationary;
  }

  bool pointerChanged = false;
  while (!s.queue.empty()) {
    Event& e = s.queue.front();
    // Pressing and releasing between two frames gives Began in the first, Ended in the second and
    // no touch in the third.
    const bool isPress = e.kind == EventKind::Down || e.kind == EventKind::Up || e.kind == EventKind::Cancel;
    // One press or release per frame keeps taps visible to code that polls once per frame.
    if (isPress && pointerChanged) break;
    if (e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp) {
      const size_t i = Index(e.key);
      // A key changes at most once per frame: with R down and R up queued, GetKeyDown is true in
      // this frame and GetKeyUp in the next. The waiting event stays at the front and holds back
      // all behind it, which keeps the order.
      if (e.kind == EventKind::KeyDown && (s.down[i] || s.up[i])) break;
      if (e.kind == EventKind::KeyUp && (s.down[i] || s.up[i])) break;
    }
    switch (e.kind) {
      case EventKind::Down:
        s.pointerHeld = true;
        s.mouseDown = true;
        s.hasTouch = true;
        s.touch = Touch{0, e.position, {}, TouchPhase::Began};
        s.mouse = e.position;
        pointerChanged = true;
        break;
      case EventKind::Move:
        if (s.hasTouch) {
          MovePointer(s, e.position);
          // Only Stationary turns into Moved, so a move in the same frame as a press or release
          // does not hide Began or Ended.
          if (s.touch.phase == TouchPhase::Stationary) s.touch.phase = TouchPhase::Moved;
        } else {
          s.mouse = e.position;
        }
        break;
      case EventKind::Up:
        if (s.hasTouch) {
          MovePointer(s, e.position);
          s.touch.phase = TouchPhase::Ended;
        }
        s.pointerHeld = false;
        // Set even when there was no touch, but the event's position is then ignored.
        s.mouseUp = true;
        pointerChanged = true;
        break;
      case EventKind::Cancel:
        // A cancel does not set mouseUp, so code that waits for a release must also watch for the
        // Canceled phase.
        if (s.hasTouch) s.touch.phase = TouchPhase::Canceled;
        s.pointerHeld = false;
        pointerChanged = true;
        break;
      case EventKind::KeyDown:
        // A repeated KeyDown for a key already held is not reported as a new press.
        if (!s.held[Index(e.key)]) s.down[Index(e.key)] = true;
        s.held[Index(e.key)] = true;
        break;
      case EventKind::KeyUp:
        s.held[Index(e.key)] = false;
        s.up[Index(e.key)] = true;
        break;
      case EventKind::Text:
        s.text += e.text;
        break;
      case EventKind::Scroll:
        s.scroll += e.position.y;
        break;
    }
    // The breaks inside the switch lead here; those above it leave the loop with the event still
    // queued.
    s.queue.pop_front();
  }
}

}  // namespace engine
