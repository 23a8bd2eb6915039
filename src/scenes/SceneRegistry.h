#pragma once

#include <string>

namespace engine {
class SceneManager;
}

// Registers every scene of the game under its name.
void RegisterGameScenes(engine::SceneManager& scenes);

// The scene the app opens on.
std::string FirstSceneName();
