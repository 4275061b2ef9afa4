/*
 * Adds limited ammunition and timed reloading to the basic gun, and builds the three drone guns on
 * that. CountDown spends a shot and reports it, Reload refills after a delay, and CanUse refuses
 * while that delay runs. The howitzer and cannon count inside Shoot, whereas the gatling is driven
 * from Update by barrel speed and counts there. Each gun starts its own reload when it runs empty.
 */
#include "defence/KT_DroneGun.h"

#include <algorithm>

#include "core/KT_GameHelper.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "player/KT_CharacterWeapon.h"

namespace KT {

BG_REGISTER_COMPONENT(KT_DroneGun);
BG_REGISTER_COMPONENT(KT_GatlingGun);
BG_REGISTER_COMPONENT(KT_Howitzer);
BG_REGISTER_COMPONENT(KT_Cannon);

void KT_DroneGun::VisitFields(bg::FieldVisitor& v) {
  KT_Gun::VisitFields(v);
  v.Field("m_BulletCount", m_BulletCount);
  v.Field("m_MaxBulletCount", m_MaxBulletCount);
  v.Field("m_ReloadTime", m_ReloadTime);
}

void KT_DroneGun::Awake() {
  KT_Gun::Awake();
  if (bg::AudioSource* source = Source()) source->SetOutput("SFX");
  // The drone's guns stand in the defence's scene objects: each files itself in the holder's slot
  // (the holder also looks for them when it wakes after them).
  if (auto* holder = bg::World::Get().FindObjectOfType<KT_CharacterWeapon>(true); holder && holder->WeaponAt(m_Index) != this)
    holder->AddWeapon(m_Index, this);
}

bool KT_DroneGun::CanUse() const { return KT_Gun::CanUse() && !IsReloading; }

// Reports the count on being taken in hand, so the display shows this gun's ammunition before its
// first shot.
void KT_DroneGun::Equip() {
  KT_Gun::Equip();
  RaiseAmmo();
}

// Only lowers the count, stopping at 0, and reports it. The caller has to check for 0 and call
// Reload.
void KT_DroneGun::CountDown() {
  m_BulletCount = std::max(0, m_BulletCount - 1);
  RaiseAmmo();
}

void KT_DroneGun::Reload() {
  // A second press while reloading does not make the wait longer.
  if (IsReloading) return;
  IsReloading = true;
  // The count stays as it was until the delay ends and then jumps to the full size, so shots left
  // over are not added: 3 of 8 becomes 8.
  m_ReloadTimer = KT_GameHelper::DelayEvent(m_ReloadTime, [this] {
    IsReloading = false;
    m_BulletCount = m_MaxBulletCount;
    RaiseAmmo();
  }, this);
}

// ---- gatling ------------------------------------------------------------------------------------

KT_GatlingGun::KT_GatlingGun() {
  IsAutomatic = true;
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
  // The belt fires while held, whatever the scene says.
  IsAutomatic = true;
  if (m_LoopSource) m_LoopSource->SetOutput("SFX");
}

void KT_GatlingGun::UseStart() {
  KT_DroneGun::UseStart();
  // The spin-up sound, then the spinning barrel's hum.
  if (bg::AudioSource* source = Source(); source && m_BeginClip) source->PlayOneShot(m_BeginClip);
  // InTimer marks that the hum is still waiting for the spin-up sound to end, so UseEnd knows
  // there is a timer to cancel. Without a clip the wait is zero.
  InTimer = true;
  loopTimer.Cancel();
  loopTimer = KT_GameHelper::DelayEvent(m_BeginClip ? m_BeginClip->length() : 0.0f, [this] {
    InTimer = false;
    // If the barrel reached full spin before the clip ended, the firing loop has taken over and
    // the hum stays silent.
    if (m_LoopSource && !CanShoot) m_LoopSource->Play();
  }, this);
}

// The pending hum is cancelled first, or it could start after release. The barrel speed is left
// alone, so Update lets it run down.
void KT_GatlingGun::UseEnd() {
  CanShoot = false;
  if (InTimer) {
    loopTimer.Cancel();
    InTimer = false;
  }
  if (m_LoopSource && m_LoopSource->isPlaying()) m_LoopSource->Stop();
  if (IsShooting) StopFiring();
  KT_DroneGun::UseEnd();
  IsShooting = false;
}

void KT_GatlingGun::StopFiring() {
  bg::AudioSource* source = Source();
  // Stops the source only if the firing loop was started on it, so other sounds there are not cut
  // off.
  if (source && m_FireLoop) source->Stop();
  m_FireLoop = false;
  if (source && m_EndClip) source->PlayOneShot(m_EndClip);
}

void KT_GatlingGun::Equip() {
  KT_DroneGun::Equip();
  IsShooting = false;
}

void KT_GatlingGun::Unequip() {
  // Put away with Fire still down: the barrel stops as if it were let go.
  if (IsShooting || InTimer) UseEnd();
  KT_DroneGun::Unequip();
}

// Dropping both flags lets the barrel slow down during the reload. The refill does not restore
// them, so firing has to be started anew.
void KT_GatlingGun::Reload() {
  IsShooting = false;
  CanShoot = false;
  KT_DroneGun::Reload();
}

// While shooting, the barrel gains speed up to its limit, and the frame that reaches it sets
// CanShoot and swaps the hum for the firing loop. From rest, at 720 per second toward 720, that
// takes one second. Otherwise the speed falls at the same rate to zero.
void KT_GatlingGun::Update() {
  const float dt = bg::Time::deltaTime;
  if (IsShooting) {
    if (m_CurrentSpeed < m_ShootRotateSpeed) {
      m_CurrentSpeed += m_RotateAcceleration * dt;
      if (m_CurrentSpeed >= m_ShootRotateSpeed) {
        m_CurrentSpeed = m_ShootRotateSpeed;
        CanShoot = true;
        if (m_LoopSource) m_LoopSource->Stop();
        // The gun's own source carries the firing loop (its clip in the scene).
        if (bg::AudioSource* source = Source(); source && source->clip()) {
          source->loop = true;
          source->Play();
          m_FireLoop = true;
        }
      }
    }
    if (m_RotateMuzzle) m_RotateMuzzle->Rotate(glm::vec3(m_CurrentSpeed * dt, 0, 0));
    if (CanShoot && CanUse()) {
      Shoot();
      CountDown();
      if (m_BulletCount <= 0) {
        // The loop is stopped before Reload, which clears IsShooting without touching the sound; a
        // later UseEnd would then skip StopFiring.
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

// With a magazine of one, every shot leads straight into a reload.
void KT_Howitzer::Shoot() {
  KT_DroneGun::Shoot();
  CountDown();
  if (m_BulletCount <= 0) Reload();
}

KT_Cannon::KT_Cannon() {
  m_BulletCount = m_MaxBulletCount = 8;
  m_BulletType = BulletType::CannonBullet;
}

// The eighth shot empties the default magazine and starts the reload; the Reload button can start
// it sooner.
void KT_Cannon::Shoot() {
  KT_DroneGun::Shoot();
  CountDown();
  if (m_BulletCount <= 0) Reload();
}

}  // namespace KT
