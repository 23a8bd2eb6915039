/*
 * Assembles ready-styled UI object trees out of scene objects and components. Elements placed by a
 * Layout go through CreateElement and full-size ones through CreateStretched; the widget methods
 * then add their component to that same object and fill in colours and sizes from UiStyle.
 * Composite widgets also build child objects and link them to the main component. A scene normally
 * starts with CreateCanvas and passes the returned object, or one created beneath it, as the
 * parent of later calls. The parent must not be null, because the new object's scene is taken from
 * it.
 */
#include "engine/ui/UiFactory.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/StyledText.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {
namespace {
// Linear scan that stops at the first match. It tests only for the component, not for whether its
// object is active.
bool HasEventSystem(const Scene& scene) {
  for (GameObject* object : scene.Objects()) {
    if (object->GetComponent<EventSystem>()) return true;
  }
  return false;
}
}  // namespace

GameObject* UiFactory::CreateCanvas(Scene& scene, const std::string& name, int sortingOrder) {
  GameObject* root = scene.CreateGameObject(name);
  root->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  // The persistent scene is searched as well as the given one, so a canvas in an ordinary scene
  // does not add a second EventSystem beside a persistent one. With no current engine, only the
  // given scene counts.
  const bool persistentHasOne = Engine::HasCurrent() && HasEventSystem(Engine::Current().scenes().persistent());
  if (!persistentHasOne && !HasEventSystem(scene)) scene.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  return root;
}

// Applies the anchor first, then the size, then the position, because the position is an offset
// from that anchor. With the default centre anchor, a position of {0, -200} puts the pivot 200
// units below the parent's centre.
RectTransform* UiFactory::CreateElement(GameObject* parent, const std::string& name, const Layout& layout) {
  GameObject* object = parent->scene().CreateGameObject(name, parent);
  auto* rt = object->AddComponent<RectTransform>();
  rt->SetAnchor(layout.anchor);
  rt->sizeDelta = layout.size;
  rt->SetAnchoredPosition(layout.position);
  return rt;
}

// Needs no Layout because the rect follows the parent's size. Callers that want margins call
// Stretch again with insets on the returned transform.
RectTransform* UiFactory::CreateStretched(GameObject* parent, const std::string& name) {
  GameObject* object = parent->scene().CreateGameObject(name, parent);
  auto* rt = object->AddComponent<RectTransform>();
  rt->Stretch();
  return rt;
}

// The Image shares its object with the RectTransform, so image->gameObject() is also the object to
// hang children or further components on. CreateButton, CreateInputField and CreateScrollView rely
// on this.
Image* UiFactory::CreateImage(GameObject* parent, const std::string& name, const Layout& layout, Color color,
                              float cornerRadius) {
  auto* image = CreateElement(parent, name, layout)->gameObject().AddComponent<Image>();
  image->color = color;
  image->cornerRadius = cornerRadius;
  return image;
}

Image* UiFactory::CreatePanel(GameObject* parent, const std::string& name, const Layout& layout) {
  Image* panel = CreateImage(parent, name, layout, UiStyle::kPanel, UiStyle::kPanelRadius);
  panel->shadowColor = UiStyle::kPanelShadow;
  panel->shadowOffset = UiStyle::kShadowOffset;
  return panel;
}

// Covers its parent and no more, so it dims the whole screen only under a parent that fills it.
// Create it before the dialog's panel when they are siblings, since later siblings are drawn on
// top.
Image* UiFactory::CreateBackdrop(GameObject* parent, const std::string& name) {
  auto* image = CreateStretched(parent, name)->gameObject().AddComponent<Image>();
  image->color = UiStyle::kBackdrop;
  return image;
}

Text* UiFactory::CreateText(GameObject* parent, const std::string& name, const std::string& text,
                            const Layout& layout, float fontSize) {
  auto* label = CreateElement(parent, name, layout)->gameObject().AddComponent<Text>();
  label->text = text;
  label->fontSize = fontSize;
  return label;
}

StyledText* UiFactory::CreateStyledText(GameObject* parent, const std::string& name, const std::string& text,
                                        const Layout& layout, float fontSize) {
  auto* label = CreateElement(parent, name, layout)->gameObject().AddComponent<StyledText>();
  label->text = text;
  label->fontSize = fontSize;
  label->bold = true;
  label->shadowColor = UiStyle::kPanelShadow;
  return label;
}

// Face and Button share one object, while the caption is a child and so is drawn over the face.
// The returned Button leads to both.
Button* UiFactory::CreateButton(GameObject* parent, const std::string& name, const std::string& label,
                                const Layout& layout, Color fill) {
  Image* face = CreateImage(parent, name, layout, fill, UiStyle::kButtonRadius);
  face->shadowColor = UiStyle::kPanelShadow;
  face->shadowOffset = UiStyle::kShadowOffset;
  GameObject& object = face->gameObject();
  auto* button = object.AddComponent<Button>();
  RectTransform* captionRect = CreateStretched(&object, "Text");
  const Vec2 inset = UiStyle::kCaptionInset;
  // Replaces the plain stretch with margins on all four sides. With an inset of {14, 8}, a 300 x
  // 110 button leaves 272 x 94 for its caption.
  captionRect->Stretch(inset.x, inset.y, inset.x, inset.y);
  auto* caption = captionRect->gameObject().AddComponent<Text>();
  caption->text = label;
  caption->fontSize = UiStyle::kButtonLabelSize;
  caption->shrinkToFit = true;  // whatever the language, the caption stays on its button
  caption->color = UiStyle::kTextOnButton;
  caption->bold = true;
  return button;
}

Slider* UiFactory::CreateSlider(GameObject* parent, const std::string& name, const Layout& layout, float minValue,
                                float maxValue) {
  auto* slider = CreateElement(parent, name, layout)->gameObject().AddComponent<Slider>();
  slider->minValue = minValue;
  slider->maxValue = maxValue;
  // The limits are set before the value, so the slider starts at the low end of its own range
  // rather than of the default one.
  slider->SetValueWithoutNotify(minValue);
  return slider;
}

// Builds the background first, then two overlapping labels inside it. The placeholder is created
// before the typed text, so the typed text is drawn above it.
InputField* UiFactory::CreateInputField(GameObject* parent, const std::string& name, const std::string& placeholder,
                                        const Layout& layout) {
  Image* background = CreateImage(parent, name, layout, UiStyle::kField, UiStyle::kFieldRadius);
  background->borderColor = UiStyle::kFieldBorder;
  background->borderWidth = UiStyle::kBorderWidth;
  GameObject& object = background->gameObject();
  auto* field = object.AddComponent<InputField>();

  auto* hint = CreateStretched(&object, "Placeholder");
  // Both labels use the same margins, so typed text begins exactly where the hint did. A 560 x 96
  // field leaves 512 x 80 for each.
  hint->Stretch(UiStyle::kSpacing, 8, UiStyle::kSpacing, 8);
  auto* hintText = hint->gameObject().AddComponent<Text>();
  hintText->text = placeholder;
  hintText->color = UiStyle::kTextMuted;
  hintText->alignment = TextAlign::MiddleLeft;

  auto* typed = CreateStretched(&object, "Text");
  typed->Stretch(UiStyle::kSpacing, 8, UiStyle::kSpacing, 8);
  auto* typedText = typed->gameObject().AddComponent<Text>();
  typedText->alignment = TextAlign::MiddleLeft;

  // The links come last because the labels are children of the field's own object and so can only
  // be made after it.
  field->textComponent = typedText;
  field->placeholder = hintText;
  return field;
}

ScrollView* UiFactory::CreateScrollView(GameObject* parent, const std::string& name, const Layout& layout) {
  Image* area = CreateImage(parent, name, layout, Color::Clear());
  GameObject& object = area->gameObject();
  auto* view = object.AddComponent<ScrollView>();
  GameObject* content = object.scene().CreateGameObject("Content", &object);
  auto* rt = content->AddComponent<RectTransform>();
  // The anchors span the parent's top edge and the pivot lies on that edge, so the content keeps
  // its top in place and grows downwards as its height changes.
  rt->anchorMin = {0, 1};
  rt->anchorMax = {1, 1};
  rt->pivot = {0.5f, 1};
  // Zero here means exactly the parent's width and, for now, no height. The layout group sets the
  // height on its next rebuild: three rows of 100 with gaps of 12 give 324.
  rt->sizeDelta = {0, 0};
  content->AddComponent<VerticalLayoutGroup>()->spacing = UiStyle::kSpacing / 2;
  view->content = rt;
  return view;
}

}  // namespace engine
