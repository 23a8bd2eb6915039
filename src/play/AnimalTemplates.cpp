/*
 * Turns numbered animal drawings into object factories that the resource registry can run by name.
 * Each drawing is loaded once into a process-wide cache, and sizes, collider parts and the
 * registered factories are all derived from that cached art. RegisterAll has to run before a scene
 * asks the registry for an animal.
 */
#include "play/AnimalTemplates.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/core/Resources.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/core/Scene.h"
#include "engine/draw/SpriteRenderer.h"
#include "engine/draw/VectorArt.h"
#include "engine/services/InstallPaths.h"
#include "play/AnimalSpawnPools.h"

namespace {

constexpr int kAnimalLayerIndex = 8;

// References handed out by Art stay valid as more animals load, because inserting into a std::map
// does not move its existing entries.
std::map<int, engine::VectorArt>& ArtCache() {
  static std::map<int, engine::VectorArt> cache;
  return cache;
}

}  // namespace

std::string AnimalTemplates::ResourceName(int number) { return "animal" + std::to_string(number); }

std::string AnimalTemplates::SpritePath(int number) {
  return "animals/" + ResourceName(number) + ".svg";
}

const engine::VectorArt& AnimalTemplates::Art(int number) {
  auto& cache = ArtCache();
  auto it = cache.find(number);
  if (it == cache.end()) {
    // A Load that throws leaves no entry behind, so a later call for the same number tries the
    // file again.
    const std::string path = engine::InstallPaths::AssetDir() + "/" + SpritePath(number);
    it = cache.emplace(number, engine::VectorArt::Load(path)).first;
  }
  return it->second;
}

engine::Vec2 AnimalTemplates::SpriteSize(int number) {
  const engine::VectorArt& art = Art(number);
  return {art.Width(), art.Height()};
}

int AnimalTemplates::AnimalLayer() {
  int layer = engine::LayerMask::NameToLayer("AnimalLayer");
  // A negative index means the name is not yet known; index 8 then receives it, and later calls
  // find it by name.
  if (layer < 0) {
    engine::LayerMask::SetLayerName(kAnimalLayerIndex, "AnimalLayer");
    layer = kAnimalLayerIndex;
  }
  return layer;
}

void AnimalTemplates::RegisterAll() {
  for (int number : AnimalSpawnPools::DrawableNumbers()) {
    const engine::VectorArt& art = Art(number);
    const std::string name = ResourceName(number);
    if (engine::Resources::Has(name)) continue;
    std::vector<engine::PolygonCollider2D::Part> parts(art.ColliderParts().begin(),
                                                       art.ColliderParts().end());
    const engine::Vec2 size{art.Width(), art.Height()};
    const std::string sprite = SpritePath(number);
    // The factory runs long after this loop, so it captures its own copies of the name, parts,
    // size and sprite path.
    engine::Resources::Register(name, [name, parts, size, sprite](engine::Scene& scene) {
      engine::GameObject* object = scene.CreateGameObject(name);
      object->layer = AnimalLayer();
      auto* renderer = object->AddComponent<engine::SpriteRenderer>();
      renderer->sprite = sprite;
      renderer->size = size;
      auto* body = object->AddComponent<engine::Rigidbody2D>();
      body->SetGravityScale(0);
      body->SetAngularDrag(kAngularDrag);
      body->SetDrag(kLinearDrag);
      auto* collider = object->AddComponent<engine::PolygonCollider2D>();
      collider->SetDensity(kDensity);
      collider->SetParts(parts);
      collider->enabled = false;
      return object;
    });
  }
}
