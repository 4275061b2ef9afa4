#pragma once
// The shared gun: shots along the player's aim with recoil and the weapon snap. The handgun is a
// plain KT_Gun; the drone's guns build on it.
#include <memory>
#include <string>
#include <vector>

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

 protected:
  float m_FireInterval = 0.2f;
  float m_Power = 10;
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
