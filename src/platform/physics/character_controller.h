#pragma once
// An upright capsule moved by Move(displacement): it slides along walls, climbs steps up to
// stepOffset, walks slopes up to slopeLimit and keeps skinWidth away from what it touches. It does
// not push bodies; dynamic bodies collide with it as with a moving wall.
#include <cstdint>

#include "platform/physics/collider.h"

namespace bg {

namespace CollisionFlags {
constexpr uint32_t None = 0;
constexpr uint32_t Sides = 1u << 0;
constexpr uint32_t Above = 1u << 1;
constexpr uint32_t Below = 1u << 2;
}  // namespace CollisionFlags

class CharacterController : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;         // total, both caps included; `center` is the capsule's middle
  float stepOffset = 0.3f;     // highest step it walks onto
  float slopeLimit = 45.0f;    // steepest walkable slope, degrees
  float skinWidth = 0.08f;     // gap kept to surfaces
  float minMoveDistance = 0.001f;

  void VisitFields(FieldVisitor& v) override;

  // Moves by `displacement` (world units), colliding on the way. Returns CollisionFlags.
  uint32_t Move(const glm::vec3& displacement);
  // Move at `speed` units per second horizontally for this frame, with gravity ignored (like a walk).
  uint32_t SimpleMove(const glm::vec3& speed);

  bool isGrounded() const { return (m_flags & CollisionFlags::Below) != 0; }
  uint32_t collisionFlags() const { return m_flags; }
  // Velocity of the last Move: the distance actually travelled over the frame's delta time.
  glm::vec3 velocity() const { return m_velocity; }

  std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale, bool dynamic) const override;
  void AppendShapeKey(std::vector<float>& key) const override;
  bool isCharacterController() const override { return true; }

  // Engine internal: capsule size at the object's scale.
  float ScaledRadius() const;
  float ScaledHalfSegment() const;  // half the straight part between the caps

 private:
  uint32_t m_flags = CollisionFlags::None;
  glm::vec3 m_velocity{0.0f};
};

}  // namespace bg
