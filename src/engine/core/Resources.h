#pragma once

#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class GameObject;
class Scene;

// Templates by name ("animal12", ...): a factory that builds the object into a scene.
class Resources {
 public:
  using Factory = std::function<GameObject*(Scene&)>;

  static void Register(const std::string& name, Factory factory);
  static bool Has(const std::string& name);
  // Builds the template into the active scene at a world position and z rotation (degrees).
  // Returns nullptr (and logs an error) for an unknown name.
  static GameObject* Instantiate(const std::string& name, Vec3 position = {}, float rotation = 0);
  static void Clear();
};

}  // namespace engine
