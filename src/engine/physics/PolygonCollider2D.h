#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/physics/PhysicsPose.h"

class b2Body;
class b2Fixture;

namespace engine {

class PhysicsWorld;
class Rigidbody2D;

// A shape made of convex parts (each 3 to 8 vertices, in the object's local units, scaled by the
// object's scale). It belongs to the Rigidbody2D of its object, or, without one, to a static body
// of its own that follows the Transform. Shapes exist while the component is enabled and its
// object active: turning `enabled` off removes them from the world, on puts them back (checked
// before every step; SetEnabled applies at once).
class PolygonCollider2D : public Component {
 public:
  using Part = std::vector<Vec2>;

  PolygonCollider2D();
  ~PolygonCollider2D() override;

  // Parts with fewer than 3 or more than 8 vertices, or (after scaling) no area, are skipped.
  void SetParts(std::vector<Part> parts);
  // One rectangular part.
  void SetBox(Vec2 size, Vec2 centre = {});
  const std::vector<Part>& parts() const { return parts_; }

  void SetEnabled(bool on);

  float density() const { return density_; }
  void SetDensity(float density);

  // Overrides the body's material for this collider.
  const std::shared_ptr<PhysicsMaterial2D>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material);

  Rigidbody2D* attachedRigidbody() const { return rigidbody_; }
  // Box2D shapes currently in the world.
  size_t shapeCount() const { return fixtures_.size(); }

  void Awake() override;
  void OnDestroy() override;

  // Physics-world side.
  void Sync();
  void Rebind();
  void ReleaseBody(const b2Body* body);
  void ApplyMaterial();
  void OnWorldDestroyed();

 private:
  void EnsureBody();
  void BuildShapes();
  void DestroyShapes();
  void DestroyOwnBody();
  Vec2 CurrentScale() const;
  void SyncOwnBodyPose();

  std::vector<Part> parts_;
  float density_;
  std::shared_ptr<PhysicsMaterial2D> material_;
  PhysicsWorld* world_ = nullptr;
  b2Body* body_ = nullptr;
  Rigidbody2D* rigidbody_ = nullptr;
  bool ownsBody_ = false;
  bool built_ = false;  // shapes are wanted and were made (some parts may have been skipped)
  Vec2 builtScale_{1, 1};
  PhysicsPose synced_{};
  std::vector<b2Fixture*> fixtures_;
};

}  // namespace engine
