#pragma once
// A gun on the drone: fires pooled projectiles from its muzzles, in turn, along the player's aim,
// with a magazine or belt that reloads. The gatling spins up first and fires while held; the
// howitzer and the cannon fire once per press.
#include <memory>
#include <string>
#include <vector>

#include "defence/DefenceTypes.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/object.h"
#include "platform/time/event.h"

namespace bg {
class AudioClip;
class AudioSource;
class Transform;
}

namespace KT {

class KT_DroneGun : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

  virtual bool CanUse() const;
  virtual void UseStart();
  virtual void UseEnd();
  virtual void Equip();
  virtual void Reload();
  virtual void Shoot();

  // Slot index (5, 6, 7), shots left, belt or magazine size.
  bg::Event<int, int, int> BulletCountChange;

  int Index() const { return m_Index; }
  int BulletCount() const { return m_BulletCount; }
  int MaxBulletCount() const { return m_MaxBulletCount; }
  bool IsShooting = false;
  bool IsReloading = false;
  bool Automatic() const { return m_Automatic; }
  int ShotsFired() const { return m_ShotsFired; }
  const std::string& IconName() const { return m_Icon; }

 protected:
  void RaiseAmmo() { BulletCountChange.Invoke(m_Index, m_BulletCount, m_MaxBulletCount); }
  void FinishReloadIn(float seconds);

  int m_Index = 5;
  bool m_Automatic = false;
  float m_FireInterval = 0.2f;
  float m_Power = 10;
  float m_ShootRange = 100;
  bg::PrefabRef m_BulletPre;
  BulletType m_BulletType = BulletType::GatlingGunBullet;
  std::vector<bg::Ref<bg::Transform>> m_BulletSpawnTrans;
  int m_BulletCount = 1, m_MaxBulletCount = 1;
  float m_ReloadTime = 3;
  std::vector<std::string> m_CheckLayer;
  std::string m_Icon;
  // The gun's own source: a shot of a magazine gun, the firing loop of the gatling.
  bg::Ref<bg::AudioSource> m_Source;
  std::shared_ptr<bg::AudioClip> m_ShootClip;

  int ShootIndex = 0;
  double m_LastShot = -1e9;
  float m_ReloadLeft = -1;
  uint32_t m_AimMask = 0;
  int m_ShotsFired = 0;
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
  void Reload() override;
  void StopFiring();

  bool CanShoot = false;
  float CurrentSpeed() const { return m_CurrentSpeed; }

 private:
  bg::Ref<bg::Transform> m_RotateMuzzle;
  bg::Ref<bg::AudioSource> m_LoopSource;
  std::shared_ptr<bg::AudioClip> m_BeginClip, m_EndClip;
  bool m_FireLoop = false;
  float m_ShootRotateSpeed = 720;
  float m_RotateAcceleration = 720;
  float m_CurrentSpeed = 0;
};

// A single-shot gun with a magazine: the howitzer holds one shell, the cannon eight.
class KT_Howitzer : public KT_DroneGun {
 public:
  KT_Howitzer();
  void Shoot() override;
  void Equip() override;
};

class KT_Cannon : public KT_DroneGun {
 public:
  KT_Cannon();
  void Shoot() override;
  void Equip() override;
};

}  // namespace KT
