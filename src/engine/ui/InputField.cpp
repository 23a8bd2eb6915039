/*
 * Runs text editing for one focused field at a time, which gFocused remembers. Activating a field
 * first ends the edit of the other one; Update then applies the frame's typed text, Backspace and
 * Return. After a change, Refresh updates the label and placeholder before onValueChanged is
 * raised, so listeners see the widgets in step with the text.
 */
#include "engine/ui/InputField.h"

#include "engine/core/GameObject.h"
#include "engine/device/Input.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiStyle.h"
#include "engine/ui/Utf8.h"

namespace engine {
namespace {
Ref<InputField> gFocused;

// Typed text may carry control bytes (a pasted tab or CR); a field keeps printable text only,
// plus new lines when it is multi-line.
std::string Printable(const std::string& typed, bool multiLine) {
  std::string out;
  out.reserve(typed.size());
  for (char ch : typed) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would fail the 0x20 test
    // without this cast.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == '\n' && multiLine) {
      out += ch;
    } else if (byte >= 0x20 && byte != 0x7F) {
      out += ch;
    }
  }
  return out;
}
}  // namespace

InputField* InputField::focusedField() {
  InputField* field = gFocused.get();
  return field && field->alive() && field->focused_ ? field : nullptr;
}

void InputField::DeactivateAllExcept(const Component* keep) {
  InputField* field = focusedField();
  if (field && field != keep) field->DeactivateInputField();
}

void InputField::SetText(const std::string& value) {
  std::string next = value;
  if (characterLimit > 0 && Utf8::Length(next) > static_cast<size_t>(characterLimit)) {
    next = Utf8::Prefix(next, static_cast<size_t>(characterLimit));
  }
  // Text that is equal after the cut raises no event, so a listener that sets the value it was
  // just given does not loop.
  if (next == text_) return;
  text_ = std::move(next);
  Refresh();
  onValueChanged.Invoke(text_);
}

bool InputField::Append(const std::string& typed) {
  std::string clean = Printable(typed, multiLine);
  if (clean.empty()) return false;
  if (characterLimit > 0) {
    const size_t have = Utf8::Length(text_);
    const auto limit = static_cast<size_t>(characterLimit);
    if (have >= limit) return false;
    // Only the room left is filled: with a limit of 10 and 8 characters present, 5 typed ones
    // shrink to 2.
    clean = Utf8::Prefix(clean, limit - have);
  }
  text_ += clean;
  return true;
}

void InputField::ActivateInputField() {
  if (!interactable) return;
  // The other field's onEndEdit listeners run here, before this field takes the focus.
  if (InputField* other = focusedField(); other && other != this) other->DeactivateInputField();
  if (focused_) return;
  focused_ = true;
  gFocused = this;
  // Keys of the frame that focused the field (the click's own frame) are not typed into it.
  focusFrame_ = static_cast<int>(Time::frameCount());
  ApplyFocusLook();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before onEndEdit is raised, so a listener that deactivates the field again returns at
  // the check above.
  focused_ = false;
  if (gFocused.get() == this) gFocused = nullptr;
  ApplyFocusLook();
  onEndEdit.Invoke(text_);
}

void InputField::Start() { Refresh(); }

void InputField::OnDestroy() {
  // Destruction gives up the focus without raising onEndEdit.
  if (gFocused.get() == this) gFocused = nullptr;
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

void InputField::Update() {
  if (!focused_) return;
  if (!interactable) {
    DeactivateInputField();
    return;
  }
  if (static_cast<int>(Time::frameCount()) == focusFrame_) return;
  bool changed = Append(Input::inputString());
  // PopBack stands first because || would skip it once typed text had set changed, and the
  // Backspace would be lost.
  if (Input::GetKeyDown(Key::Backspace)) changed = Utf8::PopBack(text_) || changed;
  if (changed) {
    Refresh();
    onValueChanged.Invoke(text_);
  }
  if (Input::GetKeyDown(Key::Return)) {
    if (multiLine) {
      // Append enforces the limit, so Return in a full field adds nothing and raises no event.
      if (Append("\n")) {
        Refresh();
        onValueChanged.Invoke(text_);
      }
    } else {
      DeactivateInputField();
    }
  }
}

void InputField::Refresh() {
  if (TextBase* label = textComponent.get()) label->text = text_;
  if (TextBase* hint = placeholder.get()) hint->gameObject().SetActive(text_.empty());
}

void InputField::ApplyFocusLook() {
  if (auto* background = GetComponent<Image>(); background && background->borderWidth > 0) {
    background->borderColor = focused_ ? UiStyle::kFieldFocus : UiStyle::kFieldBorder;
  }
}

}  // namespace engine
