/*
 * Drives a text field through simulated taps, typed text and key presses, then checks its value,
 * its focus and the events it raises. The fixture builds one field and records the change and
 * end-edit callbacks in two lists, which the tests compare in order. Typing goes to whichever
 * field has focus, so a test taps the field before it types. The helpers run a frame after each
 * input, because the checks read the state that frame leaves. The last test calls the UTF-8
 * helpers directly, with no field.
 */
#include <string>
#include <vector>

#include "UiTestFixture.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

using namespace engine;

class InputFieldTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    field = UiFactory::CreateInputField(canvas, "Feedback", "Enter text here", {{0.5f, 0.5f}, {0, 300}, {560, 96}});
    field->onValueChanged.AddListener([this](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.AddListener([this](const std::string& t) { ended.push_back(t); });
    Step();
  }
  void Type(const std::string& utf8) {
    Input::TextInput(utf8);
    Step();
  }
  // The frame between down and up lets the field see the key held before it is let go.
  void Press(Key key) {
    Input::KeyDown(key);
    Step();
    Input::KeyUp(key);
    Step();
  }
  void Focus() { Tap(Centre(field->GetComponent<RectTransform>())); }
  Text* Shown() { return static_cast<Text*>(field->textComponent.get()); }
  bool PlaceholderShown() { return field->placeholder->gameObject().activeSelf(); }

  InputField* field = nullptr;
  std::vector<std::string> changes, ended;
};

TEST_F(InputFieldTest, TypesOnlyWhileFocused) {
  Type("ignored");
  EXPECT_EQ(field->text(), "");
  Focus();
  ASSERT_TRUE(field->isFocused());
  Type("ab");
  Type("c");
  EXPECT_EQ(field->text(), "abc");
  EXPECT_EQ(Shown()->text, "abc");
  EXPECT_FALSE(PlaceholderShown());
  // One typed string gives one change holding the whole text, so "ab" arrives at once, with no "a"
  // before it.
  EXPECT_EQ(changes, (std::vector<std::string>{"ab", "abc"}));
}

TEST_F(InputFieldTest, MultiByteTextAndBackspaceWorkPerCharacter) {
  Focus();
  Type("ねこ");       // IME commit: two 3-byte characters
  Type("🐈x");        // a 4-byte character and ASCII
  EXPECT_EQ(field->text(), "ねこ🐈x");
  // Four characters but five presses: the last Backspace meets an empty field and must leave it
  // empty.
  const std::vector<std::string> afterEachBackspace = {"ねこ🐈", "ねこ", "ね", "", ""};
  for (const auto& expected : afterEachBackspace) {
    Press(Key::Backspace);
    EXPECT_EQ(field->text(), expected);
  }
  EXPECT_TRUE(PlaceholderShown());
  EXPECT_EQ(Shown()->text, "");
}

TEST_F(InputFieldTest, CharacterLimitCountsCharactersNotBytes) {
  field->characterLimit = 3;
  Focus();
  Type("あいうえお");
  EXPECT_EQ(field->text(), "あいう");
  Type("z");
  EXPECT_EQ(field->text(), "あいう");
  // The limit also cuts text set from code, where "abcdef" becomes "abc".
  field->SetText("abcdef");
  EXPECT_EQ(field->text(), "abc");
}

TEST_F(InputFieldTest, ControlBytesAreDropped) {
  Focus();
  Type("a\tb\rc\n");
  EXPECT_EQ(field->text(), "abc");
}

TEST_F(InputFieldTest, ReturnOrAPressElsewhereEndsTheEdit) {
  Focus();
  Type("hi");
  Press(Key::Return);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"hi"}));
  // Return has taken the focus away, so this text must not reach the field.
  Type("more");
  EXPECT_EQ(field->text(), "hi");

  // This edit changes nothing, yet leaving the field still reports "hi" a second time.
  Focus();
  Tap({540, 200});  // empty space
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"hi", "hi"}));
  EXPECT_EQ(InputField::focusedField(), nullptr);
}

TEST_F(InputFieldTest, MultiLineFieldTakesReturnAsANewLine) {
  field->multiLine = true;
  Focus();
  Type("a");
  Press(Key::Return);
  Type("b");
  EXPECT_EQ(field->text(), "a\nb");
  EXPECT_TRUE(field->isFocused());
}

TEST_F(InputFieldTest, FocusMovesBetweenFields) {
  auto* other = UiFactory::CreateInputField(canvas, "Name", "name", {{0.5f, 0.5f}, {0, -300}, {560, 96}});
  Step();
  Focus();
  Tap(Centre(other->GetComponent<RectTransform>()));
  EXPECT_FALSE(field->isFocused());
  EXPECT_TRUE(other->isFocused());
  EXPECT_EQ(InputField::focusedField(), other);
  Type("x");
  EXPECT_EQ(other->text(), "x");
  EXPECT_EQ(field->text(), "");
}

TEST(Utf8Text, CountsAndCutsWholeCharacters) {
  struct Case {
    std::string text;
    size_t length;
    std::string firstTwo;
  };
  // Lengths count code points: the bear face is 7 with its two spaces. The last case holds two
  // bytes of a three-byte character; each counts as one, so a prefix of 2 keeps both.
  const std::vector<Case> cases = {
      {"", 0, ""},
      {"abc", 3, "ab"},
      {"ʕ •ᴥ• ʔ", 7, "ʕ "},
      {"日本語", 3, "日本"},
      {"\xE6\x97", 2, "\xE6\x97"},  // a cut-off sequence counts byte by byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8::Length(c.text), c.length) << c.text;
    EXPECT_EQ(Utf8::Prefix(c.text, 2), c.firstTwo) << c.text;
  }
}
