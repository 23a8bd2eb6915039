#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/TextBase.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Image;

// An editable text field. A click focuses it; while focused it takes the text typed each frame
// (keyboard and IME commits, UTF-8), Backspace removes the last character and Return ends the
// edit (a new line in a multi-line field). A press elsewhere ends the edit too. The typed text
// is shown in `textComponent`; `placeholder` is shown while the text is empty.
// Hits come from a Graphic on the same object (the field's background).
class InputField : public Component, public PointerHandler {
 public:
  Ref<TextBase> textComponent;
  Ref<TextBase> placeholder;
  int characterLimit = 0;  // characters, not bytes; 0 = no limit
  bool multiLine = false;
  bool interactable = true;

  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  // Replaces the text (cut to the limit) and notifies when it changed.
  void SetText(const std::string& value);

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  // The field being edited, if any (platforms start and stop IME text input by it).
  static InputField* focusedField();
  // Ends the edit of the focused field unless `keep` is that field.
  static void DeactivateAllExcept(const Component* keep);

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnPointerClick(const PointerEventData& data) override;

 private:
  void Refresh();
  void ApplyFocusLook();
  bool Append(const std::string& typed);

  std::string text_;
  bool focused_ = false;
  int focusFrame_ = -1;
};

}  // namespace engine
