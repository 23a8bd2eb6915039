#pragma once

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/device/Input.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "support/PointerSteps.h"

// A fresh runtime and an engine with one UI canvas (and its event system) in the active scene, on a chosen screen.
class UiTest : public ::testing::Test, public PointerSteps<UiTest> {
  friend class PointerSteps<UiTest>;

 protected:
  void SetUp() override {
    UseScreen(1080, 2340);
    canvas = engine::UiFactory::CreateCanvas(scene(), "Canvas");
  }

  static void UseScreen(int w, int h) {
    engine::Screen::Set(w, h, 420, {0, 0, static_cast<float>(w), static_cast<float>(h)});
  }
  engine::Scene& scene() { return engine.scenes().active(); }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step();
  }
  // Screen centre of an element.
  static engine::Vec2 Centre(const engine::RectTransform* rt) {
    const engine::Rect r = rt->ScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }

  engine::Runtime runtime;
  engine::Engine engine;
  engine::GameObject* canvas = nullptr;
};
