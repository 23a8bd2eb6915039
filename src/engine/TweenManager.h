#pragma once

namespace engine {

// Runs every live tween once per frame (filled in by the tween library).
class TweenManager {
 public:
  void Update(float dt);
};

}  // namespace engine
