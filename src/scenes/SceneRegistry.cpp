/*
 * Ties three scene names to the functions that build them and names the first one; FirstSceneName
 * must return a name registered here, spelled identically.
 */
#include "scenes/SceneRegistry.h"

#include "engine/core/SceneManager.h"
#include "scenes/GameSceneBuilder.h"
#include "scenes/GroundSettingSceneBuilder.h"
#include "scenes/TitleSceneBuilder.h"

void RegisterGameScenes(engine::SceneManager& scenes) {
  scenes.Register("TitleScene", &TitleSceneBuilder::Build);
  scenes.Register("GameScene", &GameSceneBuilder::Build);
  scenes.Register("GroundSettingScene", &GroundSettingSceneBuilder::Build);
}

std::string FirstSceneName() { return "TitleScene"; }
