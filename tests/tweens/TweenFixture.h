#pragma once

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace tween_test {

// An engine with an empty scene and one object at the origin. Frames are 1/60 s.
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.scenes().Register("T", [](engine::Scene&) {});
    engine.scenes().LoadNow("T");
    object = engine.scenes().active().CreateGameObject("Object");
  }

  engine::Transform& t() { return object->transform(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step();
  }

  engine::Runtime runtime;
  engine::Engine engine;
  engine::GameObject* object = nullptr;
};

}  // namespace tween_test
