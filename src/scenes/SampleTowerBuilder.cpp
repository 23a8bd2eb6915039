/*
 * Builds scenery for a scene from vector art: platforms, a stacked tower, plain pictures and
 * drifting clouds. Each object starts with LoadArt and Sprite, which sizes the renderer from the
 * art. Platforms and tower animals also get a collider made from the same art, and tower animals
 * alone get a Rigidbody2D, so they fall and settle while the platforms stay put. ShapeBounds reads
 * the art again to measure where an object's outline is now.
 */
#include "scenes/SampleTowerBuilder.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/core/Scene.h"
#include "engine/draw/SpriteRenderer.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/draw/VectorArt.h"
#include "engine/services/InstallPaths.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// Number 3 gives "animals/animal3.svg". The number is not checked, so it has to match an existing
// picture.
std::string AnimalSprite(int number) { return "animals/animal" + std::to_string(number) + ".svg"; }

// Loads afresh on each call. The renderer is given the relative path, while this needs the asset
// folder in front.
engine::VectorArt LoadArt(const std::string& sprite) {
  return engine::VectorArt::Load(engine::InstallPaths::AssetDir() + "/" + sprite);
}

// The renderer takes the art's own width and height, which keeps the picture in step with collider
// parts from the same art.
GameObject* Sprite(engine::Scene& scene, const std::string& name, const std::string& sprite,
                   const engine::VectorArt& art, Vec3 position) {
  GameObject* object = scene.CreateGameObject(name);
  object->transform().localPosition = position;
  auto* renderer = object->AddComponent<engine::SpriteRenderer>();
  renderer->sprite = sprite;
  renderer->size = {art.Width(), art.Height()};
  return object;
}

// The parts are passed as a new container, so the caller's art may go out of scope afterwards.
void AddCollider(GameObject* object, const engine::VectorArt& art,
                 const std::shared_ptr<engine::PhysicsMaterial2D>& material) {
  auto* collider = object->AddComponent<engine::PolygonCollider2D>();
  collider->SetParts({art.ColliderParts().begin(), art.ColliderParts().end()});
  collider->SetSharedMaterial(material);
}

}  // namespace

// Each call makes a new material, which a builder then shares among its own colliders. Zero
// bounciness helps the tower come to rest.
std::shared_ptr<engine::PhysicsMaterial2D> SampleTowerBuilder::Material() {
  auto material = std::make_shared<engine::PhysicsMaterial2D>();
  material->name = "SampleMaterial";
  material->friction = kFriction;
  material->bounciness = 0;
  return material;
}

// Both platforms are created at the same position and both are left active, so the caller decides
// which one to show.
SampleTowerBuilder::Platforms SampleTowerBuilder::BuildPlatforms(engine::Scene& scene, Vec3 position) {
  const auto material = Material();
  Platforms platforms;
  const struct {
    const char* name;
    const char* sprite;
    // Points into the local `platforms`, which the loop fills before it is returned.
    GameObject** out;
  } kinds[] = {{"daiNormal", "platforms/ground_normal.svg", &platforms.normal},
               {"daiSmall", "platforms/ground_small.svg", &platforms.small}};
  for (const auto& kind : kinds) {
    const engine::VectorArt art = LoadArt(kind.sprite);
    GameObject* platform = Sprite(scene, kind.name, kind.sprite, art, position);
    AddCollider(platform, art, material);
    *kind.out = platform;
  }
  return platforms;
}

// Works upwards, with `top` holding the upper edge of the stack so far. If it is 0.5 and the next
// picture is 2 high, the centre goes to 0.5 + 0.04 + 1 = 1.54 and `top` becomes 2.54. An empty
// animal list gives an empty tower.
std::vector<GameObject*> SampleTowerBuilder::BuildTower(engine::Scene& scene, Vec3 platformPosition,
                                                        const std::vector<int>& animals,
                                                        const std::vector<float>& offsets) {
  const auto material = Material();
  const engine::VectorArt platform = LoadArt("platforms/ground_normal.svg");
  float top = platformPosition.y + platform.Height() / 2;
  std::vector<GameObject*> tower;
  for (size_t i = 0; i < animals.size(); ++i) {
    const std::string sprite = AnimalSprite(animals[i]);
    const engine::VectorArt art = LoadArt(sprite);
    // Offsets count from the platform's centre and do not add up from animal to animal. Missing
    // entries count as 0 and surplus ones are ignored.
    const float x = platformPosition.x + (i < offsets.size() ? offsets[i] : 0.0f);
    const Vec3 position{x, top + kDropGap + art.Height() / 2, 0};
    GameObject* animal = Sprite(scene, "SampleAnimal" + std::to_string(i), sprite, art, position);
    AddCollider(animal, art, material);
    animal->AddComponent<engine::Rigidbody2D>();
    tower.push_back(animal);
    top = position.y + art.Height() / 2;
  }
  return tower;
}

GameObject* SampleTowerBuilder::BuildPicture(engine::Scene& scene, const std::string& name, int animal,
                                             Vec3 position, float scale) {
  const std::string sprite = AnimalSprite(animal);
  GameObject* object = Sprite(scene, name, sprite, LoadArt(sprite), position);
  object->transform().localScale = {scale, scale, 1};
  return object;
}

// Transforms every outline point and keeps the extremes, so position, rotation and scale are all
// included. An object without a SpriteRenderer gives an empty Rect.
engine::Rect SampleTowerBuilder::ShapeBounds(const GameObject& animal) {
  const auto* renderer = animal.GetComponent<engine::SpriteRenderer>();
  if (!renderer) return {};
  const engine::VectorArt art = LoadArt(renderer->sprite);
  // The limits start inverted, so the first point replaces all four. If the art has no outline
  // points, left stays above right and the renderer's bounds are used instead.
  float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
  for (const auto& part : art.ColliderParts()) {
    for (const engine::Vec2 local : part) {
      const engine::Vec2 p = animal.transform().TransformPoint(local);
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      bottom = std::min(bottom, p.y);
      top = std::max(top, p.y);
    }
  }
  if (left > right) return renderer->bounds();
  // Rect takes a corner and a size: left 1, right 3, bottom 2 and top 5 give {1, 2, 2, 3}.
  return {left, bottom, right - left, top - bottom};
}

GameObject* SampleTowerBuilder::BuildCloud(engine::Scene& scene, const std::string& name, Vec3 position,
                                           float scale, float toX, float seconds) {
  const std::string sprite = "effects/cloud_puff.svg";
  GameObject* cloud = Sprite(scene, name, sprite, LoadArt(sprite), position);
  // Flattens the puff to 60% of its width scale: a scale of 2 gives 2 by 1.2.
  cloud->transform().localScale = {scale, scale * 0.6f, 1};
  auto* renderer = cloud->GetComponent<engine::SpriteRenderer>();
  renderer->color = {1, 1, 1, 0.85f};
  renderer->sortingOrder = -10;
  auto* drift = cloud->AddComponent<engine::TweenAnimation>();
  drift->kind = engine::TweenAnimation::Kind::LocalMove;
  // Only x changes. One crossing takes `seconds`, so there and back takes twice that.
  drift->to = Vec3{toX, position.y, position.z};
  drift->duration = seconds;
  drift->ease = engine::Ease::InOutSine;
  drift->loops = -1;
  drift->loopType = engine::LoopType::Yoyo;
  drift->autoplay = true;
  return cloud;
}
