/*
 * Fires pooled bullets from one or more muzzles. CanUse holds the fire interval, UseStart either
 * shoots once or raises IsShooting for an automatic gun, and Shoot does the work: it plays the
 * sound, picks the next muzzle, aims through AimFrom and kicks the player's view. Shoot does not
 * check the interval itself, so callers must ask CanUse first.
 */
#include "player/KT_Gun.h"

#include <glm/gtc/quaternion.hpp>

#include "defence/KT_Bullet.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"
#include "player/KT_CharacterFP.h"
#include "player/KT_CharacterInteract.h"
#include "services/PoolManager.h"

namespace KT {

void KT_Gun::VisitFields(bg::FieldVisitor& v) {
  KT_Weapon::VisitFields(v);
  v.Field("m_FireInterval", m_FireInterval);
  v.Field("m_Power", m_Power);
  v.Field("m_BulletType", m_BulletType);
  v.Field("m_BulletPre", m_BulletPre);
  v.Field("m_BulletSpawnTrans", m_BulletSpawnTrans);
  v.Field("m_ShootRange", m_ShootRange);
  v.Field("m_CheckLayer", m_CheckLayer);
  v.Field("m_Recoil", m_Recoil);
  v.Field("m_WeaponSnapMagnitude", m_WeaponSnapMagnitude);
  v.Field("m_WeaponSnapDuration", m_WeaponSnapDuration);
  v.Field("m_WeaponSnapFrequency", m_WeaponSnapFrequency);
  v.Field("IsAutomatic", IsAutomatic);
  v.Field("m_FireClip", m_FireClip);
}

void KT_Gun::Awake() {
  KT_Weapon::Awake();
  m_Mask = MaskOf(m_CheckLayer);
}

// With an interval of 0.2, a shot at 10.0 allows the next one just after 10.2. The starting
// m_FireTime lies far in the past, so the first shot need not wait.
bool KT_Gun::CanUse() const { return bg::Time::time - m_FireTime > m_FireInterval && !isChanging; }

void KT_Gun::UseStart() {
  KT_Weapon::UseStart();
  if (IsAutomatic)
    IsShooting = true;
  else
    Shoot();
}

void KT_Gun::UseEnd() {
  KT_Weapon::UseEnd();
  if (IsAutomatic) IsShooting = false;
}

glm::quat KT_Gun::AimFrom(const bg::Transform* from) const {
  glm::vec3 point;
  bg::Collider* hit = nullptr;
  const KT_CharacterInteract* aim = KT_CharacterInteract::StoredInstance();
  if (!aim || !aim->CastRay(m_ShootRange, m_Mask, hit, &point)) return from->rotation();
  const glm::vec3 d = point - from->position();
  // A hit point on the muzzle itself gives no direction to normalise, so the muzzle's own facing
  // is used.
  if (glm::length(d) < 1e-4f) return from->rotation();
  const glm::vec3 n = glm::normalize(d);
  // The up vector must not run parallel to the view direction. Above 0.99, about 8 degrees from
  // vertical, z takes over as up.
  return glm::quatLookAtLH(n, std::abs(n.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0));
}

void KT_Gun::Shoot() {
  if (bg::AudioSource* source = Source(); source && m_FireClip) source->PlayOneShot(m_FireClip);
  // Time and count advance before a bullet is fetched, so a shot that gets none still starts the
  // interval.
  m_FireTime = bg::Time::time;
  ++m_Shots;
  bg::Transform* muzzle = nullptr;
  if (!m_BulletSpawnTrans.empty()) {
    // ShootIndex is public, so a value past the end is wrapped before use. Two muzzles then fire
    // in the order 0, 1, 0.
    ShootIndex %= static_cast<int>(m_BulletSpawnTrans.size());
    muzzle = m_BulletSpawnTrans[static_cast<size_t>(ShootIndex)].get();
    ShootIndex = (ShootIndex + 1) % static_cast<int>(m_BulletSpawnTrans.size());
  }
  if (!muzzle) muzzle = transform();
  PoolManager* pools = PoolManager::Instance();
  if (KT_Bullet* bullet = pools ? pools->GetBullet(m_BulletType, m_BulletPre) : nullptr) {
    bullet->transform()->SetPositionAndRotation(muzzle->position(), AimFrom(muzzle));
    bullet->Fire(m_Power);
  }
  if (KT_CharacterFP* fp = KT_CharacterFP::StoredInstance()) {
    fp->ApplyRecoil(glm::vec3(0, 0, -1) * m_Recoil * 0.01f, true);
    fp->ApplyWeaponSnap(m_WeaponSnapMagnitude, m_WeaponSnapDuration, m_WeaponSnapFrequency);
  }
}

BG_REGISTER_COMPONENT(KT_Gun);

}  // namespace KT
