#include "scenes/SceneRegistry.h"

#include "engine/SceneManager.h"
#include "scenes/GameSceneBuilder.h"

void RegisterGameScenes(engine::SceneManager& scenes) {
  scenes.Register("GameScene", &GameSceneBuilder::Build);
}

std::string FirstSceneName() { return "GameScene"; }
