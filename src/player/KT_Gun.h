#pragma once
// The shared gun: pooled projectiles from its muzzles, in turn, toward what the player aims at,
// with recoil and the weapon snap. The handgun is a plain KT_Gun; the drone's guns build on it.
#include <memory>
#include <string>
#include <vector>

#include "defence/DefenceTypes.h"
#include "platform/scene/fields.h"
#include "player/KT_Weapon.h"

namespace bg {
class AudioClip;
class Transform;
}  // namespace bg

namespace KT {

class KT_Gun : public KT_Weapon {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  bool CanUse() const override;
  void UseStart() override;
  void UseEnd() override;
  virtual void Shoot();

  bool IsAutomatic = false;
  bool IsShooting = false;
  int ShootIndex = 0;
  int ShotCount() const { return m_Shots; }
  BulletType bulletType() const { return m_BulletType; }

 protected:
  // Where a projectile leaving `from` flies: toward what the aiming ray meets within the range,
  // else the way `from` faces.
  glm::quat AimFrom(const bg::Transform* from) const;

  float m_FireInterval = 0.2f;
  float m_Power = 10;
  BulletType m_BulletType = BulletType::HandgunBullet;
  bg::PrefabRef m_BulletPre;
  std::vector<bg::Ref<bg::Transform>> m_BulletSpawnTrans;
  float m_ShootRange = 100;
  std::vector<std::string> m_CheckLayer;
  float m_Recoil = 2;
  float m_WeaponSnapMagnitude = 0.2f, m_WeaponSnapDuration = 0.05f, m_WeaponSnapFrequency = 0.2f;
  std::shared_ptr<bg::AudioClip> m_FireClip;
  double m_FireTime = -1e9;

 private:
  uint32_t m_Mask = 0;
  int m_Shots = 0;
};

}  // namespace KT
