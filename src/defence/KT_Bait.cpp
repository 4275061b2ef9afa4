/*
 * Makes a landed projectile a lure with a fuse. Impact redirects the zombies in range, swaps the
 * body for a marker effect and starts the countdown; Update runs it down and Explode clears the
 * marker, sets off the blast and books the return to the pool. m_Countdown is both timer and
 * state, negative while no lure is out.
 */
#include "defence/KT_Bait.h"

#include "defence/KT_ExplosionBullet.h"
#include "defence/KT_Zombie.h"
#include "defence/ZombieManager.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"
#include "services/PoolManager.h"

namespace KT {

BG_REGISTER_COMPONENT(KT_Bait);

void KT_Bait::VisitFields(bg::FieldVisitor& v) {
  KT_Bullet::VisitFields(v);
  v.Field("m_Time", m_Time);
  v.Field("m_ExplosionPre", m_ExplosionPre);
  v.Field("m_ExolosionRanage", m_ExolosionRanage);
  v.Field("m_DecoyRanage", m_DecoyRanage);
  v.Field("m_BulletObj", m_BulletObj);
  v.Field("m_BaitTargetPre", m_BaitTargetPre);
}

// Impact hides the body, so a copy taken again has to show it.
void KT_Bait::OnTaken() {
  m_Countdown = -1;
  m_Lured = 0;
  if (m_BulletObj) m_BulletObj->SetActive(true);
}

void KT_Bait::Impact(const bg::RaycastHit& hit, const Ray& /*ray*/) {
  transform()->SetPosition(hit.point);
  m_Lured = 0;
  if (ZombieManager* zombies = ZombieManager::Instance())
    for (KT_Zombie* zombie : zombies->GetRangeZombie(hit.point, m_DecoyRanage, 10)) {
      zombie->AttackType = ZombieAttackType::Bait;
      zombie->MoveToAttack(hit.point);
      ++m_Lured;
    }
  if (m_BulletObj) m_BulletObj->SetActive(false);
  StopFlight();
  if (PoolManager* pools = PoolManager::Instance())
    m_BaitTarget = pools->GetEffect(m_BaitTargetPre, hit.point + glm::vec3(0, 1, 0), glm::quat(1, 0, 0, 0));
  m_Countdown = m_Time;
}

void KT_Bait::Explode() {
  if (m_BaitTarget)
    if (PoolManager* pools = PoolManager::Instance()) pools->RecycleEffect(m_BaitTarget.get());
  // The reference is dropped because the pool may hand that effect to someone else, and this copy
  // must not recycle it twice.
  m_BaitTarget.reset();
  KT_ExplosionBullet::Explode(transform()->position(), m_ExplosionPre, m_ExolosionRanage, 10);
  RecycleAfter(6.0f);
}

void KT_Bait::Update() {
  if (m_Countdown >= 0) {
    m_Countdown -= bg::Time::deltaTime;
    // Explode runs once: the countdown is now negative, so the outer test fails on later frames.
    if (m_Countdown < 0) Explode();
  }
  KT_Bullet::Update();
}

}  // namespace KT
