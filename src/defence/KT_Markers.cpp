// The two ground markers: the bomb run's and the air strike's.
#include <glm/gtc/quaternion.hpp>

#include "defence/KT_AirStrikeTarget.h"
#include "defence/KT_BombTarget.h"
#include "defence/KT_Bullet.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"
#include "services/PoolManager.h"

namespace KT {

BG_REGISTER_COMPONENT(KT_BombTarget);
BG_REGISTER_COMPONENT(KT_AirStrikeTarget);

namespace {
// Pointing straight down, the way a dropped projectile falls.
glm::quat Down() { return glm::quatLookAtLH(glm::vec3(0, -1, 0), glm::vec3(0, 0, 1)); }

// Takes a bullet from the pool and fires it from height above pos; without a pool or a bullet
// nothing falls. The bullet is placed and turned before Fire is called.
void Drop(BulletType type, const bg::PrefabRef& tmpl, const glm::vec3& pos, float height, float power) {
  PoolManager* pools = PoolManager::Instance();
  KT_Bullet* bullet = pools ? pools->GetBullet(type, tmpl) : nullptr;
  if (!bullet) return;
  bullet->transform()->SetPositionAndRotation(pos + glm::vec3(0, height, 0), Down());
  bullet->Fire(power);
}

// Scale on a grow, hold, shrink timeline.
float Pulse(float t, float grow, float hold, float shrink) {
  if (t < grow) return 3.0f * t / grow;
  if (t < grow + hold) return 3.0f;
  // With grow 1, hold 0.5 and shrink 2.5, t = 2.75 is halfway down and gives 1.5. The clamp keeps
  // the scale at 0 when a long frame oversteps the end.
  return 3.0f * std::max(0.0f, 1.0f - (t - grow - hold) / shrink);
}
}  // namespace

void KT_BombTarget::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_BulletType", m_BulletType);
  v.Field("m_BulletPre", m_BulletPre);
  v.Field("m_DropHeight", m_DropHeight);
  v.Field("m_DropPower", m_DropPower);
}

void KT_BombTarget::Init(const glm::vec3& pos) {
  transform()->SetPosition(pos);
  transform()->SetLocalScale(glm::vec3(0.0f));
  m_Elapsed = 0;
  // The bomb is released at once, while the marker is still growing from nothing.
  Drop(m_BulletType, m_BulletPre, pos, m_DropHeight, m_DropPower);
}

void KT_BombTarget::Update() {
  // A negative time marks a finished marker, which stays idle until Init sets the clock to 0
  // again.
  if (m_Elapsed < 0) return;
  m_Elapsed += bg::Time::deltaTime;
  transform()->SetLocalScale(glm::vec3(Pulse(m_Elapsed, 1.0f, 0.5f, 2.5f)));
  // The limit is the whole pulse, 1 + 0.5 + 2.5, so the marker has shrunk to 0 before it goes back
  // to the pool. The three lengths and this limit have to change together.
  if (m_Elapsed < 4.0f) return;
  m_Elapsed = -1;
  if (PoolManager* pools = PoolManager::Instance()) pools->RecycleBombTarget(this);
}

void KT_AirStrikeTarget::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_BulletType", m_BulletType);
  v.Field("m_BulletPre", m_BulletPre);
  v.Field("m_DropHeight", m_DropHeight);
  v.Field("m_DropPower", m_DropPower);
}

void KT_AirStrikeTarget::Init(const glm::vec3& pos) {
  transform()->SetPosition(pos);
  transform()->SetLocalScale(glm::vec3(0.0f));
  // Nothing falls yet: Init only starts the clock, and Update releases the projectile when the
  // pulse ends after 1 + 0.5 + 2 = 3.5 seconds.
  m_Elapsed = 0;
}

void KT_AirStrikeTarget::Update() {
  if (m_Elapsed < 0) return;
  m_Elapsed += bg::Time::deltaTime;
  transform()->SetLocalScale(glm::vec3(Pulse(m_Elapsed, 1.0f, 0.5f, 2.0f)));
  if (m_Elapsed < 3.5f) return;
  m_Elapsed = -1;
  const glm::vec3 pos = transform()->position();
  Drop(m_BulletType, m_BulletPre, pos, m_DropHeight, m_DropPower);
  if (PoolManager* pools = PoolManager::Instance()) pools->RecycleAirStrikeTarget(this);
}

}  // namespace KT
