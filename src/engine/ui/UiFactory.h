#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/ui/UiStyle.h"

namespace engine {

class Button;
class GameObject;
class Image;
class InputField;
class RectTransform;
class Scene;
class ScrollView;
class Slider;
class StyledText;
class Text;

// Builds UI objects in the house style so scenes describe layout, not plumbing. Every element
// gets a RectTransform pinned at `anchor` (fractions of the parent) with its pivot at the centre.
class UiFactory {
 public:
  struct Layout {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 position{};  // pivot offset from the anchor, canvas units
    Vec2 size{100, 100};
  };

  // A root canvas; adds an "EventSystem" object to the scene when it has none.
  static GameObject* CreateCanvas(Scene& scene, const std::string& name = "Canvas", int sortingOrder = 0);

  static RectTransform* CreateElement(GameObject* parent, const std::string& name, const Layout& layout);
  // An element stretched over its whole parent.
  static RectTransform* CreateStretched(GameObject* parent, const std::string& name);

  static Image* CreateImage(GameObject* parent, const std::string& name, const Layout& layout,
                            Color color = Color::White(), float cornerRadius = 0);
  // A rounded card with a soft shadow (dialogs, popups).
  static Image* CreatePanel(GameObject* parent, const std::string& name, const Layout& layout);
  // A full-screen dimmer that also stops touches from reaching what lies under a dialog.
  static Image* CreateBackdrop(GameObject* parent, const std::string& name = "Backdrop");

  static Text* CreateText(GameObject* parent, const std::string& name, const std::string& text, const Layout& layout,
                          float fontSize = UiStyle::kBodySize);
  static StyledText* CreateStyledText(GameObject* parent, const std::string& name, const std::string& text,
                                      const Layout& layout, float fontSize = UiStyle::kTitleSize);

  // A rounded button with a bold centred label in a child object named "Text", inset from the
  // button's edges and shrinking to fit inside them.
  static Button* CreateButton(GameObject* parent, const std::string& name, const std::string& label,
                              const Layout& layout, Color fill = UiStyle::kPrimary);
  static Slider* CreateSlider(GameObject* parent, const std::string& name, const Layout& layout, float minValue,
                              float maxValue);
  // A field with children "Text" (what is typed) and "Placeholder".
  static InputField* CreateInputField(GameObject* parent, const std::string& name, const std::string& placeholder,
                                      const Layout& layout);
  // A list with a child "Content" that stacks its rows from the top.
  static ScrollView* CreateScrollView(GameObject* parent, const std::string& name, const Layout& layout);
};

}  // namespace engine
