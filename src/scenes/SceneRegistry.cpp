#include "scenes/SceneRegistry.h"

#include "engine/SceneManager.h"

void RegisterGameScenes(engine::SceneManager& scenes) {
  // Until the game scene lands, an empty stand-in keeps the app runnable.
  scenes.Register("GameScene", [](engine::Scene&) {});
}

std::string FirstSceneName() { return "GameScene"; }
