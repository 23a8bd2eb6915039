/*
 * Keeps a table of named builder functions and runs one of them to fill a fresh scene. RequestLoad
 * only stores a name in pending_; ApplyPendingLoad later takes it and hands it to LoadNow, which
 * swaps the active scene and leaves the persistent one alone. The static calls go through the
 * current engine's manager, so they need a running engine.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Engine.h"
#include "engine/services/Log.h"

namespace engine {

SceneManager::SceneManager()
    : active_(std::make_unique<Scene>("")), persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {}

SceneManager::~SceneManager() { Shutdown(); }

// The null checks let the destructor run this again after an explicit call. Afterwards active()
// and persistent() have no scene to return.
void SceneManager::Shutdown() {
  if (active_) active_->DestroyAll();
  if (persistent_) persistent_->DestroyAll();
  active_.reset();
  persistent_.reset();
}

void SceneManager::Register(const std::string& name, Builder builder) { builders_[name] = std::move(builder); }

bool SceneManager::HasScene(const std::string& name) const { return builders_.count(name) > 0; }

std::vector<std::string> SceneManager::SceneNames() const {
  std::vector<std::string> names;
  for (const auto& [name, builder] : builders_) names.push_back(name);
  return names;
}

void SceneManager::LoadScene(const std::string& name) { Engine::Current().scenes().RequestLoad(name); }
Scene& SceneManager::ActiveScene() { return Engine::Current().scenes().active(); }
const std::string& SceneManager::ActiveSceneName() { return Engine::Current().scenes().active().name(); }

void SceneManager::RequestLoad(const std::string& name) {
  if (!HasScene(name)) {
    Log::Error("unknown scene: " + name);
    return;
  }
  // The last request wins: asking for A and then B before the load is applied builds only B.
  pending_ = name;
}

void SceneManager::LoadNow(const std::string& name) {
  auto it = builders_.find(name);
  if (it == builders_.end()) {
    Log::Error("unknown scene: " + name);
    return;
  }
  // The old scene goes first (its OnDestroy hooks run), then the new one is built and woken.
  active_.reset();
  active_ = std::make_unique<Scene>(name);
  ++loadCount_;
  active_->BeginBuild();
  it->second(*active_);
  active_->EndBuild();
}

bool SceneManager::ApplyPendingLoad() {
  if (pending_.empty()) return false;
  // The request is taken out before the load, so a RequestLoad made by the new scene's builder
  // stays pending for the next call.
  std::string name = std::move(pending_);
  pending_.clear();
  LoadNow(name);
  ++changeCount_;
  return true;
}

}  // namespace engine
