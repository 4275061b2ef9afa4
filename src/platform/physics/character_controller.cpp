#include "platform/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"

namespace bg {

BG_REGISTER_COMPONENT(CharacterController);

namespace {

constexpr int kSlideIterations = 4;
constexpr int kDepenetrateIterations = 4;
constexpr float kEpsilon = 1e-5f;

// Whether a Bullet object belongs to the controller itself (its capsule, or colliders on its own
// object and children such as a held tool or the body capsule that follows crouching).
bool IsOwnPart(const btCollisionObject* o, const CharacterController* cc) {
  const GameObject* go = nullptr;
  if (o->getUserIndex() == kKindCollider) go = static_cast<const Collider*>(o->getUserPointer())->gameObject();
  if (o->getUserIndex() == kKindBody) go = static_cast<const Rigidbody*>(o->getUserPointer())->gameObject();
  if (!go) return true;
  return go->transform()->IsChildOf(cc->transform());
}

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  const CharacterController* cc;
  uint32_t mask;
  btVector3 dir;
  SweepCallback(const CharacterController* c, uint32_t m, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), cc(c), mask(m), dir((to - from).normalized()) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return PhysicsWorld::Accepts(o, mask, false) && !IsOwnPart(o, cc);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Surfaces we are moving away from (or along) do not stop us.
    if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
};

struct GroundRay : btCollisionWorld::ClosestRayResultCallback {
  const CharacterController* cc;
  uint32_t mask;
  GroundRay(const CharacterController* c, uint32_t m, const btVector3& a, const btVector3& b)
      : ClosestRayResultCallback(a, b), cc(c), mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return PhysicsWorld::Accepts(o, mask, false) && !IsOwnPart(o, cc);
  }
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self;
  const CharacterController* cc;
  uint32_t mask;
  btVector3 push{0, 0, 0};
  float deepest = 0;
  PenetrationCallback(const btCollisionObject* s, const CharacterController* c, uint32_t m) : self(s), cc(c), mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o != self && PhysicsWorld::Accepts(o, mask, false) && !IsOwnPart(o, cc);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    const float depth = cp.getDistance();
    if (depth >= 0) return 0;
    const btVector3 n = w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    if (-depth > deepest) {
      deepest = -depth;
      push = n * (-depth);
    }
    return 0;
  }
};

}  // namespace

void CharacterController::VisitFields(FieldVisitor& v) {
  v.Field("center", center);
  v.Field("material", material);
  v.Field("radius", radius);
  v.Field("height", height);
  v.Field("stepOffset", stepOffset);
  v.Field("slopeLimit", slopeLimit);
  v.Field("skinWidth", skinWidth);
  v.Field("minMoveDistance", minMoveDistance);
}

float CharacterController::ScaledRadius() const {
  const glm::vec3 s = glm::abs(transform()->lossyScale());
  return std::max(radius * std::max(s.x, s.z), 1e-3f);
}

float CharacterController::ScaledHalfSegment() const {
  const float h = height * std::abs(transform()->lossyScale().y);
  return std::max(h * 0.5f - ScaledRadius(), 0.0f);
}

std::unique_ptr<btCollisionShape> CharacterController::CreateShape(const glm::vec3&, bool) const {
  return std::make_unique<btCapsuleShape>(ScaledRadius(), 2.0f * ScaledHalfSegment());
}

void CharacterController::AppendShapeKey(std::vector<float>& key) const {
  key.insert(key.end(), {radius, height});
}

uint32_t CharacterController::SimpleMove(const glm::vec3& speed) {
  const float dt = Time::deltaTime;
  return Move(glm::vec3(speed.x, -9.81f * 0.5f, speed.z) * dt);
}

uint32_t CharacterController::Move(const glm::vec3& displacement) {
  if (!isActiveAndEnabled()) return CollisionFlags::None;
  PhysicsWorld& pw = PhysicsWorld::Get();
  pw.SyncForQuery();  // walls created or moved since the last step must stop us now
  btCollisionObject* self = pw.EnsureCollider(this);
  if (!self) return CollisionFlags::None;
  btDiscreteDynamicsWorld& world = pw.world();

  Transform* t = transform();
  const glm::vec3 offset = t->rotation() * (center * t->lossyScale());
  const glm::vec3 start = t->position() + offset;
  const float r = ScaledRadius();
  const float hs = ScaledHalfSegment();
  const uint32_t mask = CollisionMatrix::MaskFor(gameObject()->layer);
  const float skin = std::max(skinWidth, 0.001f);
  const float cosSlope = std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f)));
  btCapsuleShape shape(r, 2.0f * hs);

  // Sweeps the capsule from `from` by `delta`; returns the free distance (-1: nothing in the way)
  // and the hit normal and point.
  glm::vec3 hitPoint(0.0f);
  auto sweep = [&](const glm::vec3& from, const glm::vec3& delta, glm::vec3& normal) -> float {
    const float len = glm::length(delta);
    if (len < kEpsilon) return -1.0f;
    const btVector3 a = ToBt(from), b = ToBt(from + delta);
    SweepCallback cb(this, mask, a, b);
    world.convexSweepTest(&shape, btTransform(btQuaternion::getIdentity(), a),
                          btTransform(btQuaternion::getIdentity(), b), cb, 0.0f);
    if (!cb.hasHit()) return -1.0f;
    normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
    hitPoint = ToGlm(cb.m_hitPointWorld);
    return cb.m_closestHitFraction * len;
  };
  // Moves `pos` by up to `delta`, stopping skinWidth short of a hit. Returns true on a hit.
  auto moveTo = [&](glm::vec3& pos, const glm::vec3& delta, glm::vec3& normal) -> bool {
    const float len = glm::length(delta);
    if (len < kEpsilon) return false;
    const float free = sweep(pos, delta, normal);
    if (free < 0) {
      pos += delta;
      return false;
    }
    pos += delta / len * std::max(free - skin, 0.0f);
    return true;
  };
  // A capsule resting on the edge of a step sees a slanted normal; the surface just beyond the
  // contact tells whether it is the top of something walkable or a steep slope.
  auto walkableAt = [&](const glm::vec3& contact, const glm::vec3& axis) -> bool {
    glm::vec3 out = contact - axis;
    out.y = 0;
    out = glm::length(out) > kEpsilon ? glm::normalize(out) * 0.02f : glm::vec3(0.0f);
    const btVector3 a = ToBt(contact + out + glm::vec3(0, 0.05f, 0));
    const btVector3 b = ToBt(contact + out - glm::vec3(0, 0.1f, 0));
    GroundRay ray(this, mask, a, b);
    world.rayTest(a, b, ray);
    return ray.hasHit() && ray.m_hitNormalWorld.normalized().y() >= cosSlope;
  };

  glm::vec3 pos = start;
  const float startFeet = start.y - hs - r;
  // Something moved into us (a body, a height change): step out first, or the sweeps see nothing.
  for (int i = 0; i < kDepenetrateIterations; ++i) {
    self->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(pos)));
    PenetrationCallback pc(self, this, mask);
    world.contactTest(self, pc);
    if (pc.deepest <= 1e-4f) break;
    pos += ToGlm(pc.push) * 1.01f;
  }

  uint32_t flags = CollisionFlags::None;
  const glm::vec3 up(0, 1, 0);
  const glm::vec3 horizontal(displacement.x, 0, displacement.z);
  const float rise = std::max(displacement.y, 0.0f);
  const float fall = std::max(-displacement.y, 0.0f);
  const bool walking = glm::length(horizontal) > kEpsilon && displacement.y <= 0.0f;

  auto attempt = [&](float stepUp, glm::vec3 p, uint32_t& outFlags) -> glm::vec3 {
    outFlags = CollisionFlags::None;
    glm::vec3 n;
    // Up: the rise asked for, plus the step height when walking.
    const float upWanted = rise + stepUp;
    const float before = p.y;
    if (upWanted > kEpsilon && moveTo(p, up * upWanted, n) && rise > 0) outFlags |= CollisionFlags::Above;
    const float climbed = std::max(p.y - before - rise, 0.0f);

    // Sides: collide and slide.
    glm::vec3 remaining = horizontal;
    for (int i = 0; i < kSlideIterations && glm::length(remaining) > kEpsilon; ++i) {
      const glm::vec3 from = p;
      if (!moveTo(p, remaining, n)) break;
      const glm::vec3 left = remaining - (p - from);
      // Too steep, or touched above the highest step: a wall, whatever the contact normal says
      // (the round bottom of the capsule meets an edge at a slant and would ride up it).
      if (n.y < cosSlope || hitPoint.y > startFeet + std::max(stepOffset, 0.0f)) {
        outFlags |= CollisionFlags::Sides;
        // Too steep to walk: slide as along a vertical wall, never up it.
        n.y = 0;
        if (glm::length(n) < kEpsilon) break;
        n = glm::normalize(n);
      }
      remaining = left - n * glm::dot(left, n);
      if (glm::dot(remaining, horizontal) <= 0) break;  // pushed back into a corner: stop
    }

    // Down: back over the step, plus the fall asked for.
    const float downWanted = climbed + fall;
    if (downWanted > kEpsilon) {
      const float free = sweep(p, -up * downWanted, n);
      if (free < 0) {
        p.y -= downWanted;
      } else {
        p.y -= std::max(free - skin, 0.0f);
        // Landing on something higher than the step allows (the round bottom caught its edge)
        // is no footing: the step is refused below.
        const bool tooHigh = hitPoint.y > startFeet + std::max(stepOffset, 0.0f) + 0.01f;
        if (!tooHigh && (n.y >= cosSlope || walkableAt(hitPoint, p)))
          outFlags |= CollisionFlags::Below;
        else
          outFlags |= CollisionFlags::Sides;
      }
    }
    return p;
  };

  glm::vec3 end = attempt(walking ? std::max(stepOffset, 0.0f) : 0.0f, pos, flags);
  if (walking && stepOffset > 0) {
    // Stepping up only counts when it ends on walkable ground, and never when staying low gets
    // further (walking crouched under a beam).
    const bool badStep = !(flags & CollisionFlags::Below) && end.y > pos.y + 1e-3f;
    if (badStep || (flags & CollisionFlags::Sides)) {
      uint32_t lowFlags = CollisionFlags::None;
      const glm::vec3 low = attempt(0.0f, pos, lowFlags);
      const glm::vec3 dir = glm::normalize(horizontal);
      if (badStep || glm::dot(low - pos, dir) > glm::dot(end - pos, dir) + 1e-4f) {
        end = low;
        flags = lowFlags;
      }
    }
  }

  const glm::vec3 moved = end - start;
  t->SetPosition(end - offset);
  self->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(end)));
  binding().syncedVersion = t->version();
  world.updateSingleAabb(self);

  m_flags = flags;
  const float dt = Time::deltaTime;
  m_velocity = dt > 0 ? moved / dt : glm::vec3(0.0f);
  return flags;
}

}  // namespace bg
