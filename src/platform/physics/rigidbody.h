#pragma once
// A simulated body: gravity, forces, velocity, sleep. Its shape is the non-trigger colliders on the
// same object. A kinematic body is moved by its Transform and pushes dynamic bodies out of the way.
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/component.h"

namespace bg {

struct RigidbodyBinding;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

enum class RigidbodyInterpolation { None, Interpolate };

// Freeze flags, combinable.
namespace RigidbodyConstraints {
constexpr uint32_t None = 0;
constexpr uint32_t FreezePositionX = 1u << 1, FreezePositionY = 1u << 2, FreezePositionZ = 1u << 3;
constexpr uint32_t FreezeRotationX = 1u << 4, FreezeRotationY = 1u << 5, FreezeRotationZ = 1u << 6;
constexpr uint32_t FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
constexpr uint32_t FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
constexpr uint32_t FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass = 1.0f;
  float drag = 0.0f;          // linear damping per second
  float angularDrag = 0.05f;  // angular damping per second
  bool useGravity = true;
  bool isKinematic = false;
  // Interpolate: the Transform shows a pose blended between the last two physics steps each frame.
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
  uint32_t constraints = RigidbodyConstraints::None;

  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  glm::vec3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(const glm::vec3& w);

  // The pose of the body in the simulation (the Transform may show an interpolated one).
  glm::vec3 position() const;
  glm::quat rotation() const;
  // Kinematic bodies: move there during the next step (contacts see the motion). Dynamic bodies
  // are placed there at once.
  void MovePosition(const glm::vec3& p);
  void MoveRotation(const glm::quat& q);

  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  RigidbodyBinding& binding() { return *m_binding; }

 private:
  std::unique_ptr<RigidbodyBinding> m_binding;
};

}  // namespace bg
