#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

// Position, z rotation (degrees) and scale relative to the parent. Children are owned by their
// GameObject's scene; the pointers here are structure, valid as long as both objects live.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  Vec3 localPosition{};
  float localRotation = 0;  // degrees about z
  Vec3 localScale{1, 1, 1};

  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  Transform* Find(const char* childName) const;  // direct children only

  Vec3 position() const;
  void SetPosition(Vec3 world);
  float rotation() const;  // world z rotation in degrees
  void SetRotation(float worldDegrees);
  Vec3 lossyScale() const;

  Vec2 TransformPoint(Vec2 local) const;
  Vec2 InverseTransformPoint(Vec2 world) const;

 private:
  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace engine
