/*
 * Flies a pooled projectile from launch to its return. Fire sets the velocity, FixedUpdate moves
 * the body through Flight, and CheckImpact casts ahead and hands a hit to the virtual Impact,
 * which subclasses replace. Update works at frame rate on what follows: the slide onto the hit
 * point and the countdown to Recycle. The object must be enabled and posed before Fire, since
 * OnEnable clears the flight state and Fire reads the forward direction.
 */
#include "defence/KT_Bullet.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "defence/KT_Zombie.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/trail_renderer.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"
#include "services/PoolManager.h"
#include "survivors/KT_Survivor.h"

namespace KT {

BG_REGISTER_COMPONENT(KT_Bullet);

void KT_Bullet::VisitFields(bg::FieldVisitor& v) {
  v.Field("bulletType", bulletType);
  v.Field("spAttr", spAttr);
  v.Field("Gravity", Gravity);
  v.Field("trail", trail);
  v.Field("hitLayer", hitLayer);
  v.Field("head", head);
}

// The layer names become a bit mask once, here, so later changes to hitLayer have no effect on the
// casts. An empty list means the default raycast layers.
void KT_Bullet::Awake() {
  m_HitMask = 0;
  for (const std::string& name : hitLayer) m_HitMask |= bg::LayerMask::Bit(bg::LayerMask::NameToLayer(name));
  if (hitLayer.empty()) m_HitMask = bg::LayerMask::kDefaultRaycastLayers;
}

// The hook runs last, so a subclass starts from a cleared base state and can override it.
void KT_Bullet::OnEnable() {
  m_RecycleIn = -1;
  m_Sliding = false;
  isFire = false;
  OnTaken();
}

bg::Transform* KT_Bullet::Head() const { return head ? head.get() : transform(); }

void KT_Bullet::Fire(float power) {
  Power = power;
  MoveSpeed = transform()->forward() * power;
  dTime = 0;
  GritySpeed = glm::vec3(0.0f);
  isFire = true;
  m_RecycleIn = -1;
  m_Sliding = false;
  if (trail) {
    trail->Clear();
    trail->emitting = true;
  }
  // Tests the first stretch before any movement, so a target right at the muzzle is not skipped.
  // The hit may already have ended the flight when Fire returns.
  CheckImpact(MoveSpeed);
}

void KT_Bullet::FixedUpdate() {
  if (isFire) Flight(bg::Time::fixedDeltaTime);
}

void KT_Bullet::Flight(float dt) {
  dTime += dt;
  // The fall speed is worked out from the whole flight time and not added up step by step: with
  // Gravity -9.8 it is -9.8 after 1 s and -19.6 after 2 s.
  GritySpeed = glm::vec3(0.0f, Gravity * dTime, 0.0f);
  const glm::vec3 v = MoveSpeed + GritySpeed;
  bg::Transform* t = transform();
  t->SetPosition(t->position() + v * dt);
  const float speed = glm::length(v);
  if (speed > 1e-4f) {
    const glm::vec3 dir = v / speed;
    // A nearly vertical direction is parallel to the world's up and would leave the look rotation
    // undefined, so z serves as up there.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::quat look = glm::quatLookAtLH(dir, up);
    // Turns halfway to the direction of travel each step, so the nose follows the arc smoothly.
    t->SetRotation(glm::normalize(glm::lerp(t->rotation(), look, 0.5f)));
  }
  if (!isFire) return;
  CheckImpact(speed * t->forward());
  if (isFire && dTime >= MaxFlightSeconds) {
    isFire = false;
    RecycleAfter(0.5f);
  }
}

bool KT_Bullet::CheckImpact(const glm::vec3& dir) {
  const float length = glm::length(dir);
  if (length <= 1e-6f) return false;
  Ray ray;
  ray.origin = Head()->position();
  ray.direction = dir / length;
  bg::RaycastHit hit;
  // Ten percent more than one step, so successive casts overlap: at speed 50 and a step of 0.02 s
  // the ray is 1.1 units long for 1 unit of travel.
  const float reach = length * bg::Time::fixedDeltaTime * 1.1f;
  if (!bg::Physics::Raycast(ray.origin, ray.direction, reach, m_HitMask, hit)) return false;
  Impact(hit, ray);
  return true;
}

void KT_Bullet::StopFlight() {
  isFire = false;
  if (trail) trail->emitting = false;
}

// A living zombie gets the flesh burst and dies; anything that is no zombie gets the surface
// effect; a zombie already dead gets neither. The push on a loose body and the slide follow in
// each case.
void KT_Bullet::Impact(const bg::RaycastHit& hit, const Ray& ray) {
  bg::GameObject* hitObject = hit.collider ? hit.collider->gameObject() : nullptr;
  KT_Zombie* zombie = hitObject ? hitObject->GetComponentInParent<KT_Zombie>() : nullptr;
  PoolManager* pools = PoolManager::Instance();
  if (zombie && !zombie->IsDead()) {
    // The body goes at once; the burst of its blow stays where it was struck.
    if (pools) pools->SpawnImpactAt(ItemMaterail::Flesh, hit.point - ray.direction * 0.01f, hit.normal);
    zombie->Death();
  } else if (pools && !zombie) {
    pools->SpawnImpact(hit, ray, true);
  }
  // A plain shot kills a survivor it hits (explosions never do).
  if (KT_Survivor* survivor = hitObject ? hitObject->GetComponentInParent<KT_Survivor>() : nullptr)
    if (!survivor->IsDeath) survivor->Bekill(Head()->forward());
  if (bg::Rigidbody* body = hit.collider ? hit.collider->attachedRigidbody() : nullptr)
    if (!body->isKinematic) body->AddForce(transform()->forward() * 10.0f, bg::ForceMode::Impulse);
  StopFlight();
  const float distance = glm::length(hit.point - transform()->position());
  m_SlideFrom = transform()->position();
  m_SlideTo = hit.point;
  // The ray hits ahead of the body, so the body covers the rest at launch speed: 2 units at Power
  // 100 take 0.02 s. Zero Power would divide by zero and places it at once.
  m_SlideTime = Power > 0 ? distance / Power : 0;
  m_SlideElapsed = 0;
  m_Sliding = m_SlideTime > 0;
  if (!m_Sliding) transform()->SetPosition(hit.point);
  // At least 0.3 s, and never less than the slide, so the body arrives before it is recycled.
  RecycleAfter(std::max(m_SlideTime, 0.3f));
}

void KT_Bullet::RecycleAfter(float seconds) { m_RecycleIn = seconds; }

void KT_Bullet::Update() {
  const float dt = bg::Time::deltaTime;
  if (m_Sliding) {
    m_SlideElapsed += dt;
    const float t = std::min(m_SlideElapsed / m_SlideTime, 1.0f);
    transform()->SetPosition(glm::mix(m_SlideFrom, m_SlideTo, t));
    if (t >= 1.0f) m_Sliding = false;
  }
  // Negative means no return is booked; zero recycles on the next Update.
  if (m_RecycleIn < 0) return;
  m_RecycleIn -= dt;
  if (m_RecycleIn <= 0) {
    m_RecycleIn = -1;
    Recycle();
  }
}

void KT_Bullet::Recycle() {
  isFire = false;
  m_Sliding = false;
  if (trail) {
    trail->emitting = false;
    trail->Clear();
  }
  if (PoolManager* pools = PoolManager::Instance())
    pools->RecycleBullet(this);
  else
    bg::Destroy(gameObject());
}

}  // namespace KT
