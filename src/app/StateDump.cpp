#include "app/StateDump.h"

#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/TextBase.h"

namespace {

nlohmann::json DescribeObject(engine::GameObject& object) {
  const engine::Vec3 p = object.transform().position();
  nlohmann::json entry = {
      {"name", object.name},
      {"tag", object.tag},
      {"active", object.activeInHierarchy()},
      {"position", {p.x, p.y, p.z}},
  };
  if (auto* text = object.GetComponent<engine::TextBase>()) entry["text"] = text->text;
  return entry;
}

}  // namespace

nlohmann::json StateDump::Capture() {
  engine::Scene& scene = engine::SceneManager::ActiveScene();
  nlohmann::json objects = nlohmann::json::array();
  nlohmann::json labels = nlohmann::json::array();
  for (engine::GameObject* object : scene.Objects()) {
    objects.push_back(DescribeObject(*object));
    if (auto* text = object->GetComponent<engine::TextBase>()) {
      labels.push_back({{"name", object->name}, {"text", text->text}});
    }
  }
  return {{"scene", scene.name()}, {"objects", objects}, {"labels", labels}};
}

bool StateDump::WriteFile(const std::string& path, std::string* error) {
  std::ofstream out(path, std::ios::trunc);
  if (!out) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  out << Capture().dump(2) << '\n';
  return static_cast<bool>(out);
}
