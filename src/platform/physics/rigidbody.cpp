/*
 * Gives game code access to a simulated body through a binding that PhysicsWorld fills and owns
 * the rules for. Enabling and disabling register and unregister the component. Calls that push the
 * body first have it built or refreshed, while the getters read whatever body exists and fall back
 * to zero or the Transform.
 */
#include "platform/physics/rigidbody.h"

#include "platform/physics/physics_world.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"

namespace bg {

BG_REGISTER_COMPONENT(Rigidbody);
BG_ENUM_NAMES(RigidbodyInterpolation, "None", "Interpolate");

// Changing a field does not touch Bullet by itself; the next sync compares it with the value last
// applied.
void Rigidbody::VisitFields(FieldVisitor& v) {
  v.Field("mass", mass);
  v.Field("drag", drag);
  v.Field("angularDrag", angularDrag);
  v.Field("useGravity", useGravity);
  v.Field("isKinematic", isKinematic);
  v.Field("interpolation", interpolation);
  v.Field("constraints", constraints);
}

namespace {

// The live Bullet body, built on demand so a force right after AddComponent is not lost.
btRigidBody* Live(Rigidbody* rb) {
  // Checked before Get(), so a call on an unregistered component does not create a world.
  if (!rb->binding().registered) return nullptr;
  return PhysicsWorld::Get().EnsureBody(rb);
}

}  // namespace

Rigidbody::Rigidbody() : m_binding(std::make_unique<RigidbodyBinding>()) {}

Rigidbody::~Rigidbody() {
  // Covers destruction without OnDisable. Existing() is used so that teardown does not bring a new
  // world into being.
  if (m_binding->registered)
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->RemoveBody(this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(this); }

void Rigidbody::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Existing()) w->RemoveBody(this);
}

glm::vec3 Rigidbody::velocity() const {
  const btRigidBody* b = m_binding->body.get();
  return b ? ToGlm(b->getLinearVelocity()) : glm::vec3(0.0f);
}

// Dropped without effect when the component is unregistered or kinematic. A zero velocity does not
// wake a sleeping body.
void Rigidbody::SetVelocity(const glm::vec3& v) {
  if (btRigidBody* b = Live(this); b && !isKinematic) {
    b->setLinearVelocity(ToBt(v));
    if (glm::dot(v, v) > 0) b->activate(true);
  }
}

glm::vec3 Rigidbody::angularVelocity() const {
  const btRigidBody* b = m_binding->body.get();
  return b ? ToGlm(b->getAngularVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
  if (btRigidBody* b = Live(this); b && !isKinematic) {
    b->setAngularVelocity(ToBt(w));
    if (glm::dot(w, w) > 0) b->activate(true);
  }
}

// Returns the simulation's pose, which can differ from the Transform while that shows an
// interpolated one.
glm::vec3 Rigidbody::position() const {
  const btRigidBody* b = m_binding->body.get();
  return b ? ToGlm(b->getWorldTransform().getOrigin()) : transform()->position();
}

glm::quat Rigidbody::rotation() const {
  const btRigidBody* b = m_binding->body.get();
  return b ? glm::normalize(ToGlm(b->getWorldTransform().getRotation())) : transform()->rotation();
}

// Takes effect at the next sync: a kinematic body gets a velocity from the move, while a dynamic
// one is teleported.
void Rigidbody::MovePosition(const glm::vec3& p) { transform()->SetPosition(p); }

void Rigidbody::MoveRotation(const glm::quat& q) { transform()->SetRotation(q); }

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  btRigidBody* b = Live(this);
  if (!b || isKinematic) return;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(f); break;
    // Multiplying by the mass cancels Bullet's division by it. For mass 4, an acceleration of 3
    // becomes a force of 12. Forces gather until the next step, whereas impulses change the
    // velocity at once.
    case ForceMode::Acceleration: b->applyCentralForce(f * (b->getInvMass() > 0 ? 1.0f / b->getInvMass() : 0.0f)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f); break;
  }
  b->activate(true);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
  btRigidBody* b = Live(this);
  if (!b || isKinematic) return;
  // The lever arm from the centre of mass; a push whose line misses that centre also turns the
  // body.
  const btVector3 rel = ToBt(worldPoint) - b->getCenterOfMassPosition();
  btVector3 f = ToBt(force);
  const float m = b->getInvMass() > 0 ? 1.0f / b->getInvMass() : 0.0f;
  // Scaling by mass turns these modes into a plain force or impulse: a change of 2 on mass 3 is an
  // impulse of 6.
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= m;
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
    b->applyForce(f, rel);
  else
    b->applyImpulse(f, rel);
  b->activate(true);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  btRigidBody* b = Live(this);
  if (!b || isKinematic) return;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration: b->applyTorque(t); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t); break;
  }
  b->activate(true);
}

void Rigidbody::Sleep() {
  if (btRigidBody* b = Live(this); b && !isKinematic) {
    // Cleared so that the body does not resume its old motion when something wakes it. While it
    // sleeps, Step leaves its Transform alone.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
  }
}

void Rigidbody::WakeUp() {
  if (btRigidBody* b = Live(this)) b->activate(true);
}

// A body that has not been built yet, or is kinematic, counts as awake.
bool Rigidbody::IsSleeping() const {
  const btRigidBody* b = m_binding->body.get();
  return b && !isKinematic && b->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace bg
