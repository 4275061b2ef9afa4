#include "player/KT_Gun.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"
#include "player/KT_CharacterFP.h"
#include "player/KT_CharacterInteract.h"

namespace KT {

void KT_Gun::VisitFields(bg::FieldVisitor& v) {
  KT_Weapon::VisitFields(v);
  v.Field("m_FireInterval", m_FireInterval);
  v.Field("m_Power", m_Power);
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

// The projectiles come from the defence's pools; on foot the shot is the aim and the kick.
void KT_Gun::Shoot() {
  if (bg::AudioSource* source = Source(); source && m_FireClip) source->PlayOneShot(m_FireClip);
  m_FireTime = bg::Time::time;
  ++m_Shots;
  if (!m_BulletSpawnTrans.empty()) ShootIndex = (ShootIndex + 1) % static_cast<int>(m_BulletSpawnTrans.size());
  if (const KT_CharacterInteract* aim = KT_CharacterInteract::Instance()) {
    bg::Collider* hit = nullptr;
    aim->CastRay(m_ShootRange, m_Mask, hit);
  }
  if (KT_CharacterFP* fp = KT_CharacterFP::Instance()) {
    fp->ApplyRecoil(glm::vec3(0, 0, -1) * m_Recoil * 0.01f, true);
    fp->ApplyWeaponSnap(m_WeaponSnapMagnitude, m_WeaponSnapDuration, m_WeaponSnapFrequency);
  }
}

BG_REGISTER_COMPONENT(KT_Gun);

}  // namespace KT
