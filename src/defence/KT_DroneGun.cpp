#include "defence/KT_DroneGun.h"

#include <glm/gtc/quaternion.hpp>

#include "defence/KT_Bullet.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"
#include "services/AudioManager.h"
#include "services/PoolManager.h"

namespace KT {

BG_REGISTER_COMPONENT(KT_DroneGun);
BG_REGISTER_COMPONENT(KT_GatlingGun);
BG_REGISTER_COMPONENT(KT_Howitzer);
BG_REGISTER_COMPONENT(KT_Cannon);

void KT_DroneGun::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Index", m_Index);
  v.Field("m_FireInterval", m_FireInterval);
  v.Field("m_Power", m_Power);
  v.Field("m_ShootRange", m_ShootRange);
  v.Field("m_BulletPre", m_BulletPre);
  v.Field("m_BulletType", m_BulletType);
  v.Field("m_BulletSpawnTrans", m_BulletSpawnTrans);
  v.Field("m_BulletCount", m_BulletCount);
  v.Field("m_MaxBulletCount", m_MaxBulletCount);
  v.Field("m_ReloadTime", m_ReloadTime);
  v.Field("m_CheckLayer", m_CheckLayer);
  v.Field("m_Icon", m_Icon);
  v.Field("m_Source", m_Source);
  v.Field("m_ShootClip", m_ShootClip);
}

void KT_DroneGun::Awake() {
  m_AimMask = 0;
  for (const std::string& name : m_CheckLayer) m_AimMask |= bg::LayerMask::Bit(bg::LayerMask::NameToLayer(name));
  if (m_CheckLayer.empty()) m_AimMask = bg::LayerMask::kDefaultRaycastLayers;
  if (m_Source) m_Source->SetOutput("SFX");
}

bool KT_DroneGun::CanUse() const {
  return !IsReloading && m_BulletCount > 0 && bg::Time::time - m_LastShot >= m_FireInterval;
}

void KT_DroneGun::UseStart() {
  if (m_Automatic)
    IsShooting = true;
  else if (CanUse())
    Shoot();
}

void KT_DroneGun::UseEnd() {
  if (m_Automatic) IsShooting = false;
}

void KT_DroneGun::Equip() { RaiseAmmo(); }

void KT_DroneGun::FinishReloadIn(float seconds) { m_ReloadLeft = seconds; }

void KT_DroneGun::Reload() {
  IsReloading = true;
  FinishReloadIn(m_ReloadTime);
}

void KT_DroneGun::Update() {
  if (m_ReloadLeft < 0) return;
  m_ReloadLeft -= bg::Time::deltaTime;
  if (m_ReloadLeft > 0) return;
  m_ReloadLeft = -1;
  IsReloading = false;
  m_BulletCount = m_MaxBulletCount;
  RaiseAmmo();
}

void KT_DroneGun::Shoot() {
  m_LastShot = bg::Time::time;
  PoolManager* pools = PoolManager::Instance();
  KT_Bullet* bullet = pools ? pools->GetBullet(m_BulletType, m_BulletPre) : nullptr;
  if (!bullet) return;
  bg::Transform* muzzle = nullptr;
  if (!m_BulletSpawnTrans.empty()) {
    ShootIndex %= static_cast<int>(m_BulletSpawnTrans.size());
    muzzle = m_BulletSpawnTrans[ShootIndex].get();
    ShootIndex = (ShootIndex + 1) % static_cast<int>(m_BulletSpawnTrans.size());
  }
  if (!muzzle) muzzle = transform();
  // The aim is the middle of the screen: the projectile leaves the muzzle toward what lies there.
  glm::quat rotation = muzzle->rotation();
  if (bg::Camera* camera = bg::Camera::Main()) {
    const glm::vec3 eye = camera->transform()->position(), look = camera->transform()->forward();
    bg::RaycastHit hit;
    const glm::vec3 target =
        bg::Physics::Raycast(eye, look, m_ShootRange, m_AimMask, hit) ? hit.point : eye + look * m_ShootRange;
    const glm::vec3 dir = target - muzzle->position();
    if (glm::length(dir) > 1e-4f) {
      const glm::vec3 d = glm::normalize(dir);
      rotation = glm::quatLookAtLH(d, std::abs(d.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0));
    }
  }
  bullet->transform()->SetPositionAndRotation(muzzle->position(), rotation);
  bullet->Fire(m_Power);
  ++m_ShotsFired;
  if (m_Source && m_ShootClip && !m_Automatic) m_Source->PlayOneShot(m_ShootClip);
}

// ---- gatling ------------------------------------------------------------------------------------

KT_GatlingGun::KT_GatlingGun() {
  m_Automatic = true;
  m_BulletCount = m_MaxBulletCount = 100;
  m_BulletType = BulletType::GatlingGunBullet;
}

void KT_GatlingGun::VisitFields(bg::FieldVisitor& v) {
  KT_DroneGun::VisitFields(v);
  v.Field("m_RotateMuzzle", m_RotateMuzzle);
  v.Field("m_ShootRotateSpeed", m_ShootRotateSpeed);
  v.Field("m_RotateAcceleration", m_RotateAcceleration);
  v.Field("m_LoopSource", m_LoopSource);
  v.Field("m_BeginClip", m_BeginClip);
  v.Field("m_EndClip", m_EndClip);
}

void KT_GatlingGun::Awake() {
  KT_DroneGun::Awake();
  if (m_LoopSource) m_LoopSource->SetOutput("SFX");
}

void KT_GatlingGun::UseStart() {
  if (IsReloading) return;
  IsShooting = true;
  // The spin-up sound, then the spinning barrel's hum under it.
  if (m_LoopSource) {
    if (m_BeginClip) m_LoopSource->PlayOneShot(m_BeginClip);
    m_LoopSource->PlayDelayed(m_BeginClip ? m_BeginClip->length() : 0.0f);
  }
}

void KT_GatlingGun::UseEnd() {
  if (m_LoopSource) m_LoopSource->Stop();
  if (IsShooting) StopFiring();
  CanShoot = false;
  IsShooting = false;
}

void KT_GatlingGun::StopFiring() {
  if (m_Source && m_FireLoop) m_Source->Stop();
  m_FireLoop = false;
  if (m_Source && m_EndClip) m_Source->PlayOneShot(m_EndClip);
}

void KT_GatlingGun::Equip() {
  IsShooting = false;
  RaiseAmmo();
}

void KT_GatlingGun::Reload() {
  IsShooting = false;
  CanShoot = false;
  KT_DroneGun::Reload();
}

void KT_GatlingGun::Update() {
  KT_DroneGun::Update();
  const float dt = bg::Time::deltaTime;
  if (IsShooting) {
    if (m_CurrentSpeed < m_ShootRotateSpeed) {
      m_CurrentSpeed += m_RotateAcceleration * dt;
      if (m_CurrentSpeed >= m_ShootRotateSpeed) {
        m_CurrentSpeed = m_ShootRotateSpeed;
        CanShoot = true;
        if (m_LoopSource) m_LoopSource->Stop();
        if (m_Source && m_ShootClip) {
          m_Source->SetClip(m_ShootClip);
          m_Source->loop = true;
          m_Source->Play();
          m_FireLoop = true;
        }
      }
    }
    if (m_RotateMuzzle) m_RotateMuzzle->Rotate(glm::vec3(m_CurrentSpeed * dt, 0, 0));
    if (CanShoot && CanUse()) {
      Shoot();
      --m_BulletCount;
      RaiseAmmo();
      if (m_BulletCount <= 0) {
        StopFiring();
        Reload();
      }
    }
  } else if (m_CurrentSpeed > 0) {
    m_CurrentSpeed = std::max(0.0f, m_CurrentSpeed - m_RotateAcceleration * dt);
    if (m_RotateMuzzle) m_RotateMuzzle->Rotate(glm::vec3(m_CurrentSpeed * dt, 0, 0));
  }
}

// ---- magazine guns ------------------------------------------------------------------------------

KT_Howitzer::KT_Howitzer() {
  m_BulletCount = m_MaxBulletCount = 1;
  m_BulletType = BulletType::HowitzerBullet;
}

void KT_Howitzer::Equip() { RaiseAmmo(); }

void KT_Howitzer::Shoot() {
  KT_DroneGun::Shoot();
  --m_BulletCount;
  RaiseAmmo();
  if (m_BulletCount <= 0) Reload();
}

KT_Cannon::KT_Cannon() {
  m_BulletCount = m_MaxBulletCount = 8;
  m_BulletType = BulletType::CannonBullet;
}

void KT_Cannon::Equip() { RaiseAmmo(); }

void KT_Cannon::Shoot() {
  KT_DroneGun::Shoot();
  --m_BulletCount;
  RaiseAmmo();
  if (m_BulletCount <= 0) Reload();
}

}  // namespace KT
