/*
 * Keeps a tree of 2D placements and converts between local and world space by walking up the
 * parents. Only local values are stored; world values are worked out on each call, so moving a
 * parent moves its children with nothing to update. SetParent and the destructor keep both sides
 * of each link, parent_ and children_, in step.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cstring>

#include "engine/core/GameObject.h"

namespace engine {

Transform::~Transform() {
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  // Children outlive the link: they become roots and keep their local values, which from then on
  // count as world values.
  for (Transform* child : children_) child->parent_ = nullptr;
}

// The new parent must not be this transform or one of its descendants, or the walks up the tree
// would never end.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // Read before the links change, because both values depend on the old parent. Scale is not
  // carried over, so lossyScale may change.
  const Vec3 worldPos = position();
  const float worldRot = rotation();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
  }
}

Transform* Transform::Find(const char* childName) const {
  for (Transform* child : children_) {
    if (child->gameObject().name == childName) return child;
  }
  return nullptr;
}

Vec3 Transform::position() const {
  if (!parent_) return localPosition;
  const Vec2 p = parent_->TransformPoint(localPosition.xy());
  // Depth only adds up along the chain; parent scale and rotation do not touch it.
  return {p.x, p.y, parent_->position().z + localPosition.z};
}

void Transform::SetPosition(Vec3 world) {
  if (!parent_) {
    localPosition = world;
    return;
  }
  const Vec2 local = parent_->InverseTransformPoint(world.xy());
  localPosition = {local.x, local.y, world.z - parent_->position().z};
}

float Transform::rotation() const {
  return parent_ ? parent_->rotation() + localRotation : localRotation;
}

void Transform::SetRotation(float worldDegrees) {
  localRotation = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
}

Vec3 Transform::lossyScale() const {
  if (!parent_) return localScale;
  const Vec3 p = parent_->lossyScale();
  return {p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
}

// Scale, then rotation, then offset, one level at a time. With scale 2, rotation 180 and position
// (5, 0), the point (1, 0) becomes (2, 0), (-2, 0) and finally (3, 0).
Vec2 Transform::TransformPoint(Vec2 local) const {
  const Vec2 scaled{local.x * localScale.x, local.y * localScale.y};
  const Vec2 inParent = Rotate(scaled, localRotation) + localPosition.xy();
  return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vec2 Transform::InverseTransformPoint(Vec2 world) const {
  // Undoes TransformPoint in reverse order, so the outermost parent is removed first. An axis with
  // zero scale cannot be undone and gives 0.
  const Vec2 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  const Vec2 unrotated = Rotate(inParent - localPosition.xy(), -localRotation);
  return {localScale.x != 0 ? unrotated.x / localScale.x : 0,
          localScale.y != 0 ? unrotated.y / localScale.y : 0};
}

}  // namespace engine
