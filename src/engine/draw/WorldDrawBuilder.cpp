/*
 * Gathers the sprites and particles of the persistent and then the active scene as screen-space
 * commands, sorts them and appends them to the list. Build resets the list and feeds both scenes
 * to one Collector, whose running sequence number puts persistent objects first when layer and
 * order tie. Visit walks the objects, AddSprite and AddParticles convert world units to pixels,
 * and Push drops what can't be seen. Emit must come last because it sorts and moves out everything
 * collected.
 */
#include "engine/draw/WorldDrawBuilder.h"

#include <algorithm>
#include <cmath>

#include "engine/draw/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/draw/ParticleSystem.h"
#include "engine/draw/ParticleSystemRenderer.h"
#include "engine/core/Scene.h"
#include "engine/device/Screen.h"
#include "engine/draw/SortingLayers.h"
#include "engine/draw/SpriteRenderer.h"

namespace engine {
namespace {

struct Item {
  int layer = 0;
  int order = 0;
  size_t sequence = 0;  // creation order of the object, then particle index
  DrawCommand command;
};

// Axis-aligned bounds of a rotated quad, to skip what lies entirely off screen.
bool Visible(const DrawCommand& c, float width, float height) {
  // Half the diagonal reaches the corners at any rotation, so the test needs no angle and may keep
  // a quad that is just outside. A 60 x 80 quad gives r = 50: with its centre at x = -50 it is
  // kept, at -51 it is dropped.
  const float r = 0.5f * std::sqrt(c.size.x * c.size.x + c.size.y * c.size.y);
  return c.centre.x + r >= 0 && c.centre.x - r <= width && c.centre.y + r >= 0 && c.centre.y - r <= height;
}

class Collector {
 public:
  // The view is 2 * orthographicSize units high: 1080 pixels at size 5 give 108 pixels per unit. A
  // size of zero or less gives 0, so the commands end up with no area and Push drops them.
  Collector(const Camera& camera, float width, float height)
      : camera_(camera), width_(width), height_(height),
        pixelsPerUnit_(camera.orthographicSize > 0 ? height / (2 * camera.orthographicSize) : 0) {}

  void Visit(const std::vector<GameObject*>& objects) {
    for (GameObject* object : objects) {
      ++sequence_;
      if (!object->activeInHierarchy()) continue;
      for (SpriteRenderer* sprite : object->GetComponents<SpriteRenderer>()) AddSprite(*sprite);
      if (auto* system = object->GetComponent<ParticleSystem>(); system && system->isActiveAndEnabled()) {
        AddParticles(*system, object->GetComponent<ParticleSystemRenderer>());
      }
    }
  }

  void Emit(DrawList& list) {
    // One object's sprites and particles share a sequence number, so the sort must be stable to
    // keep them in the order they were added.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
      if (a.layer != b.layer) return a.layer < b.layer;
      if (a.order != b.order) return a.order < b.order;
      return a.sequence < b.sequence;
    });
    list.commands.reserve(list.commands.size() + items_.size());
    for (Item& item : items_) list.commands.push_back(std::move(item.command));
  }

 private:
  void Push(int layer, int order, DrawCommand command) {
    if (command.color.a <= 0 || command.size.x <= 0 || command.size.y <= 0) return;
    if (!Visible(command, width_, height_)) return;
    items_.push_back({layer, order, sequence_, std::move(command)});
  }

  void AddSprite(const SpriteRenderer& sprite) {
    if (!sprite.isActiveAndEnabled() || sprite.sprite.empty()) return;
    const Transform& t = sprite.transform();
    const Vec3 scale = t.lossyScale();
    DrawCommand c;
    c.kind = DrawCommand::Kind::Picture;
    c.asset = sprite.sprite;
    c.centre = camera_.WorldToScreenPoint(t.position()).xy();
    // The absolute scale keeps a mirrored sprite's size positive; Push would drop it otherwise.
    c.size = {sprite.size.x * std::abs(scale.x) * pixelsPerUnit_, sprite.size.y * std::abs(scale.y) * pixelsPerUnit_};
    c.rotation = t.rotation();
    // A negative x scale mirrors like flipX; a negative y scale is a mirror plus a half turn.
    bool flip = sprite.flipX != (scale.x < 0);
    // Scale (-1, -1) without flipX sets flip, clears it again here and leaves just the half turn.
    if (scale.y < 0) {
      flip = !flip;
      c.rotation += 180;
    }
    c.flipX = flip;
    c.color = sprite.color;
    Push(SortingLayers::IndexOf(sprite.sortingLayerName), sprite.sortingOrder, std::move(c));
  }

  void AddParticles(const ParticleSystem& system, const ParticleSystemRenderer* renderer) {
    // Without a renderer component particles are still drawn, as plain rectangles on the Default
    // layer; a disabled one hides them.
    if (renderer && !renderer->enabled) return;
    const int layer = SortingLayers::IndexOf(renderer ? renderer->sortingLayerName : std::string("Default"));
    const int order = renderer ? renderer->sortingOrder : 0;
    for (const ParticleSystem::Particle& p : system.particles()) {
      DrawCommand c;
      const bool picture = renderer && !renderer->sprite.empty();
      c.kind = picture ? DrawCommand::Kind::Picture : DrawCommand::Kind::Rect;
      if (picture) {
        c.asset = renderer->sprite;
        c.sizeVaries = system.endSizeScale != 1;
      }
      c.centre = camera_.WorldToScreenPoint(Vec3(p.position)).xy();
      const float side = system.SizeOf(p) * pixelsPerUnit_;
      c.size = {side, side};
      c.rotation = p.rotation;
      c.color = system.ColorOf(p);
      Push(layer, order, std::move(c));
    }
  }

  const Camera& camera_;
  float width_, height_, pixelsPerUnit_;
  size_t sequence_ = 0;
  std::vector<Item> items_;
};

}  // namespace

void WorldDrawBuilder::Build(DrawList& list) { Build(list, Camera::main()); }

void WorldDrawBuilder::Build(DrawList& list, const Camera* camera) {
  list.width = Screen::width();
  list.height = Screen::height();
  // Cleared before the early return, so a list reused without a camera holds no commands from an
  // earlier build.
  list.commands.clear();
  if (!camera || !Engine::HasCurrent()) return;
  list.clearColor = camera->backgroundColor;
  Collector collector(*camera, static_cast<float>(list.width), static_cast<float>(list.height));
  SceneManager& scenes = Engine::Current().scenes();
  collector.Visit(scenes.persistent().Objects());
  collector.Visit(scenes.active().Objects());
  collector.Emit(list);
}

}  // namespace engine
