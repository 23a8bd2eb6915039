/*
 * Maps template names to factories held in the current Runtime and builds objects from them inside
 * a scene build.
 */
#include "engine/core/Resources.h"

#include <map>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/services/Log.h"

namespace engine {
namespace {
struct Templates {
  std::map<std::string, Resources::Factory> byName;
};
std::map<std::string, Resources::Factory>& Registry() { return Runtime::Current().Part<Templates>().byName; }
}  // namespace

// Registering a name again replaces its factory.
void Resources::Register(const std::string& name, Factory factory) { Registry()[name] = std::move(factory); }

bool Resources::Has(const std::string& name) { return Registry().count(name) > 0; }

void Resources::Clear() { Registry().clear(); }

GameObject* Resources::Instantiate(const std::string& name, Vec3 position, float rotation) {
  auto it = Registry().find(name);
  if (it == Registry().end()) {
    Log::Error("no template named " + name);
    return nullptr;
  }
  Scene& scene = Engine::Current().scenes().active();
  scene.BeginBuild();
  GameObject* object = it->second(scene);
  // A factory may return null; EndBuild must still follow, or the scene would go on queuing Awake
  // calls.
  if (object) {
    object->transform().SetPosition(position);
    object->transform().SetRotation(rotation);
  }
  // Ending the outermost build wakes the queued components, which therefore already see the
  // position and rotation set above.
  scene.EndBuild();
  return object;
}

}  // namespace engine
