/*
 * Ends a projectile's flight in a blast. Impact stops the bullet, hides its model and passes the
 * hit point to the static Explode, which spawns the effect, plays the sound and kills the zombies
 * in range. The object itself stays for a few seconds before it is recycled, and OnTaken shows the
 * model again for the next use.
 */
#include "defence/KT_ExplosionBullet.h"

#include "defence/KT_Zombie.h"
#include "defence/ZombieManager.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "services/AudioManager.h"
#include "services/PoolManager.h"

namespace KT {

BG_REGISTER_COMPONENT(KT_ExplosionBullet);

void KT_ExplosionBullet::VisitFields(bg::FieldVisitor& v) {
  KT_Bullet::VisitFields(v);
  v.Field("m_ExplosionPre", m_ExplosionPre);
  v.Field("m_BulletObj", m_BulletObj);
  v.Field("m_ExolosionRanage", m_ExolosionRanage);
  v.Field("m_MaxKillCount", m_MaxKillCount);
}

void KT_ExplosionBullet::OnTaken() {
  if (m_BulletObj) m_BulletObj->SetActive(true);
}

int KT_ExplosionBullet::Explode(const glm::vec3& at, const bg::PrefabRef& effect, float radius, int maxKillCount) {
  if (PoolManager* pools = PoolManager::Instance())
    pools->GetEffect(effect, at + glm::vec3(0, 0.1f, 0), glm::quat(1, 0, 0, 0));
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("Explosion", at, 500.0f, 1.0f, false);
  int killed = 0;
  if (ZombieManager* zombies = ZombieManager::Instance())
    for (KT_Zombie* zombie : zombies->GetRangeZombie(at, radius, maxKillCount)) {
      // Skipped so that the returned count covers only the zombies this blast killed.
      if (zombie->IsDead()) continue;
      zombie->Death();
      ++killed;
    }
  return killed;
}

void KT_ExplosionBullet::Impact(const bg::RaycastHit& hit, const Ray& /*ray*/) {
  StopFlight();
  if (m_BulletObj) m_BulletObj->SetActive(false);
  transform()->SetPosition(hit.point);
  Explode(hit.point, m_ExplosionPre, m_ExolosionRanage, m_MaxKillCount);
  RecycleAfter(6.0f);
}

}  // namespace KT
