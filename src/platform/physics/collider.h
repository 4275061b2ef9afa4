#pragma once
// A collision shape on a GameObject: solid, or a trigger volume that reports what passes through.
// The shape follows its object: pose and scale are taken from the Transform at every physics sync,
// so static and trigger colliders move when their Transform moves. Non-trigger colliders on an
// object with a Rigidbody become part of that body.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"

class btCollisionShape;

#include "platform/math/bounds.h"

namespace bg {

class Rigidbody;
struct ColliderBinding;

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  glm::vec3 center{0.0f};  // offset of the shape in the object's local space
  bool isTrigger = false;
  // Physics material name ("Metal", "Wood", "Concrete", "Drit", "Rock", "Flesh"...). The name is kept
  // even when the material table does not know it: impact effects read it.
  std::string material;

  // The Rigidbody that moves this collider (on its object or a parent), if any.
  Rigidbody* attachedRigidbody() const;
  // The world box around the shape as it stands now (empty at the object's position while the
  // collider is switched off).
  Bounds bounds();

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // Engine internal: the physics world builds shapes through these.
  // A new shape at this world scale; `dynamic` is true when a moving Rigidbody carries it.
  virtual std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool dynamic) const = 0;
  // Numbers that define the shape: when they change the shape is rebuilt at the next sync.
  virtual void AppendShapeKey(std::vector<float>& key) const = 0;
  virtual bool isCharacterController() const { return false; }
  ColliderBinding& binding() { return *m_binding; }

 private:
  std::unique_ptr<ColliderBinding> m_binding;
};

class BoxCollider : public Collider {
 public:
  void VisitFields(FieldVisitor& v) override;
  glm::vec3 size{1.0f};
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool dynamic) const override;
  void AppendShapeKey(std::vector<float>& key) const override;
};

class SphereCollider : public Collider {
 public:
  void VisitFields(FieldVisitor& v) override;
  float radius = 0.5f;
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool dynamic) const override;
  void AppendShapeKey(std::vector<float>& key) const override;
};

class CapsuleCollider : public Collider {
 public:
  void VisitFields(FieldVisitor& v) override;
  float radius = 0.5f;
  float height = 2.0f;  // total, both caps included
  int direction = 1;    // axis of the capsule: 0 = X, 1 = Y, 2 = Z
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool dynamic) const override;
  void AppendShapeKey(std::vector<float>& key) const override;
};

// A triangle mesh in the object's local space. Static or kinematic as it is; a moving Rigidbody
// gets its convex hull (or set `convex` to use the hull everywhere).
class MeshCollider : public Collider {
 public:
  bool convex = false;
  void VisitFields(FieldVisitor& v) override;
  void SetMesh(std::vector<glm::vec3> positions, std::vector<uint32_t> indices);
  const std::vector<glm::vec3>& positions() const { return m_positions; }
  const std::vector<uint32_t>& indices() const { return m_indices; }
  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool dynamic) const override;
  void AppendShapeKey(std::vector<float>& key) const override;

 private:
  std::vector<glm::vec3> m_positions;
  std::vector<uint32_t> m_indices;
  uint32_t m_meshVersion = 0;
};

}  // namespace bg
