/*
 * Compares pairs of draw lists that differ in one thing, to pin down which differences count as
 * visible. A list that looks like the one already shown need not be drawn.
 */
#include "engine/draw/DrawList.h"

#include <gtest/gtest.h>

#include <functional>

using engine::DrawCommand;
using engine::DrawList;

namespace {

// A picture at index 0 and a label at index 1, which the changes below rely on. Each call builds a
// new list, so a change never carries over to the next case.
DrawList Scene() {
  DrawList list;
  list.width = 1080;
  list.height = 2340;
  DrawCommand animal;
  animal.kind = DrawCommand::Kind::Picture;
  animal.asset = "animals/animal3.svg";
  animal.centre = {540, 900};
  animal.size = {300, 200};
  animal.rotation = -30;
  DrawCommand label;
  label.kind = DrawCommand::Kind::Text;
  label.text = "12";
  label.centre = {540, 2200};
  label.size = {400, 120};
  list.commands = {animal, label};
  return list;
}

// What the window may leave undrawn: changes too small to see, and nothing else.
TEST(DrawListTest, LooksLikeIgnoresOnlyChangesTooSmallToSee) {
  struct Case {
    const char* name;
    std::function<void(DrawList&)> change;
    bool same;
  };
  // A hundredth passes and a whole pixel or degree does not; where between them the limit lies is
  // left open. Rotation is compared as an angle: -30 and 330 are the same picture.
  const Case cases[] = {
      {"unchanged", [](DrawList&) {}, true},
      {"crept a hundredth of a pixel", [](DrawList& l) { l.commands[0].centre.x += 0.01f; }, true},
      {"turned a hundredth of a degree", [](DrawList& l) { l.commands[0].rotation += 0.01f; }, true},
      {"a full turn is the same picture", [](DrawList& l) { l.commands[0].rotation += 360; }, true},
      {"moved a pixel", [](DrawList& l) { l.commands[0].centre.y -= 1; }, false},
      {"grew a pixel", [](DrawList& l) { l.commands[0].size.x += 1; }, false},
      {"turned a degree", [](DrawList& l) { l.commands[0].rotation += 1; }, false},
      {"new text", [](DrawList& l) { l.commands[1].text = "13"; }, false},
      {"faded a little", [](DrawList& l) { l.commands[1].color.a = 0.99f; }, false},
      {"another picture", [](DrawList& l) { l.commands[0].asset = "animals/animal6.svg"; }, false},
      {"one more command", [](DrawList& l) { l.commands.push_back(l.commands[1]); }, false},
      {"other sky", [](DrawList& l) { l.clearColor.b = 0.5f; }, false},
  };
  const DrawList shown = Scene();
  for (const Case& c : cases) {
    DrawList now = Scene();
    c.change(now);
    EXPECT_EQ(now.LooksLike(shown), c.same) << c.name;
  }
}

}  // namespace
