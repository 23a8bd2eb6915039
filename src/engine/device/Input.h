#pragma once

#include <array>
#include <deque>
#include <string>

#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// Screen positions are in pixels with the origin at the bottom-left corner, y up.
struct Touch {
  int fingerId = 0;
  Vec2 position{};
  Vec2 deltaPosition{};
  TouchPhase phase = TouchPhase::Began;
};

enum class Key { Left, Right, Up, Down, R, C, Space, Escape, F11, Return, Backspace, Count };

// Input as the game reads it during a frame. Platforms (and tests, and replays) queue raw events;
// each frame takes at most one press or release of the pointer, so a quick tap still shows as a
// Began frame followed by an Ended frame.
class Input {
 public:
  static int touchCount();
  static Touch GetTouch(int index);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vec2 mousePosition();
  // Mouse wheel this frame, in notches; positive = away from the user (scroll up).
  static float mouseScrollDelta();

  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);

  // Text typed this frame (UTF-8), for input fields.
  static const std::string& inputString();

  // Event side.
  static void PointerDown(Vec2 screenPosition);
  static void PointerMove(Vec2 screenPosition);
  static void PointerUp(Vec2 screenPosition);
  static void PointerCancel();
  static void KeyDown(Key key);
  static void KeyUp(Key key);
  static void TextInput(const std::string& utf8);
  static void Scroll(float notches);

  // Engine side: applies queued events for the new frame.
  static void BeginFrame();
  static void Reset();
  static bool HasQueuedEvents();
};

// What the current Runtime holds for Input: the queued raw events and this frame's view of them.
struct InputState {
  enum class EventKind { Down, Move, Up, Cancel, KeyDown, KeyUp, Text, Scroll };
  struct Event {
    EventKind kind;
    Vec2 position{};
    Key key = Key::Count;
    std::string text;
  };

  std::deque<Event> queue;
  bool pointerHeld = false;
  bool hasTouch = false;
  Touch touch;
  Vec2 mouse{};
  bool mouseDown = false, mouseUp = false;
  std::array<bool, static_cast<size_t>(Key::Count)> held{}, down{}, up{};
  std::string text;
  float scroll = 0;
};

}  // namespace engine
