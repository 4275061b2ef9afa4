#pragma once
// The drone's guns, held pieces in the holder's drone slots 5 to 7: guns with a belt or magazine
// that reloads. The gatling spins up while Fire is held and fires every interval once at full spin;
// the howitzer and the cannon fire once per press and reload after their last shell.
#include <memory>

#include "platform/time/timers.h"
#include "player/KT_Gun.h"

namespace bg {
class AudioClip;
class AudioSource;
class Transform;
}  // namespace bg

namespace KT {

class KT_DroneGun : public KT_Gun {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  bool CanUse() const override;
  void Equip() override;
  void Reload() override;

  int BulletCount() const { return m_BulletCount; }
  int MaxBulletCount() const { return m_MaxBulletCount; }
  bool IsReloading = false;

 protected:
  // The ammunition display: slot, shots left, belt or magazine size.
  void RaiseAmmo() { BulletCountChange.Invoke(m_Index, m_BulletCount, m_MaxBulletCount); }
  // One shot spent; the last one starts the reload.
  void CountDown();

  int m_BulletCount = 1, m_MaxBulletCount = 1;
  float m_ReloadTime = 3;

 private:
  bg::TimerHandle m_ReloadTimer;
};

// The rotary gun: spins up while Fire is held and fires every interval once at full spin.
class KT_GatlingGun : public KT_DroneGun {
 public:
  KT_GatlingGun();
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
  void UseStart() override;
  void UseEnd() override;
  void Equip() override;
  void Unequip() override;
  void Reload() override;

  bool CanShoot = false;
  bool InTimer = false;
  float CurrentSpeed() const { return m_CurrentSpeed; }

 private:
  // The firing loop stops and the spin-down sound plays.
  void StopFiring();

  bg::Ref<bg::Transform> m_RotateMuzzle;
  float m_ShootRotateSpeed = 720;
  float m_RotateAcceleration = 720;
  bg::Ref<bg::AudioSource> m_LoopSource;
  std::shared_ptr<bg::AudioClip> m_BeginClip, m_EndClip;
  float m_CurrentSpeed = 0;
  bool m_FireLoop = false;
  bg::TimerHandle loopTimer;
};

// Single-shot guns with a magazine: the howitzer holds one shell, the cannon eight.
class KT_Howitzer : public KT_DroneGun {
 public:
  KT_Howitzer();
  void Shoot() override;
};

class KT_Cannon : public KT_DroneGun {
 public:
  KT_Cannon();
  void Shoot() override;
};

}  // namespace KT
