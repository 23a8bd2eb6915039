#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace engine {

// Scenes are built in code: a builder creates the named objects of a scene by name. Loading
// replaces the active scene at the end of the frame; the persistent scene keeps objects marked to
// survive scene changes.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  SceneManager();
  ~SceneManager();

  void Register(const std::string& name, Builder builder);
  bool HasScene(const std::string& name) const;
  std::vector<std::string> SceneNames() const;

  // Static façade over the running engine.
  static void LoadScene(const std::string& name);
  static Scene& ActiveScene();
  static const std::string& ActiveSceneName();

  void RequestLoad(const std::string& name);
  // Loads now; used at start-up and by the frame loop for a pending request.
  void LoadNow(const std::string& name);
  bool ApplyPendingLoad();
  bool HasPendingLoad() const { return !pending_.empty(); }

  Scene& active() { return *active_; }
  Scene& persistent() { return *persistent_; }
  uint64_t loadCount() const { return loadCount_; }
  // Loads that play asked for (LoadScene), as opposed to the start-up load.
  uint64_t changeCount() const { return changeCount_; }

  void Shutdown();

 private:
  std::map<std::string, Builder> builders_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::string pending_;
  uint64_t loadCount_ = 0;
  uint64_t changeCount_ = 0;
};

}  // namespace engine
