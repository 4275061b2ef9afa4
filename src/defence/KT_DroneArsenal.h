#pragma once
// The drone's side of the equipment holder: the three guns in drone slots 5 to 7 and which one is
// in hand, Fire and Reload on that gun, and the launches of bomb runs, bait and air strikes from
// the stocks the holder keeps, each with its cooldown.
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/fields.h"
#include "platform/scene/singleton.h"
#include "platform/time/event.h"
#include "platform/time/routine.h"

namespace bg {
class Transform;
}

namespace KT {

class KT_DroneGun;

class KT_DroneArsenal : public bg::Singleton<KT_DroneArsenal> {
 public:
  static constexpr int FirstDroneSlot = 5;

  void VisitFields(bg::FieldVisitor& v) override;
  void Update() override;

  // On while the drone panel is up: the controls then fly and fire the drone.
  void SetActive(bool active);
  bool Active() const { return m_Active; }
  // Takes a drone slot's gun in hand (5, 6 or 7); the gun in hand stays when chosen again.
  void EquipWeapon(int index);
  int CurrentWeapon() const { return m_Current; }
  KT_DroneGun* Gun(int index) const;
  const std::vector<bg::Ref<KT_DroneGun>>& Guns() const { return m_Guns; }

  // A bomb run where the aim meets the ground; false (nothing spent) when it meets nothing.
  bool ShootBomb();
  void ShootBait();
  void ShootAirStrike();
  bool BombCooling() const { return m_BombCooldown; }
  bool BaitCooling() const { return m_BaitCooldown; }
  bool AirStrikeCooling() const { return m_AirStrikeCooldown; }

  // Kind (0 bombs, 1 bait, 2 air strikes) and the seconds of its cooldown.
  bg::Event<int, float> CooldownStarted;
  // The gun in hand changed (slot index).
  bg::Event<int> WeaponSelected;

 private:
  bool Aim(glm::vec3& hitPoint) const;
  void Launch(const bg::PrefabRef& tmpl, int type, float power);
  void Cooldown(int kind);
  bg::Routine CreateTarget(glm::vec3 pos);

  std::vector<bg::Ref<KT_DroneGun>> m_Guns;
  bg::PrefabRef m_BombTarget, m_Bait, m_AirStrikeBullet;
  bg::Ref<bg::Transform> m_BulletSpawnTrans;
  glm::vec2 m_BombArea{-6, 6};
  int m_Count = 12;
  float m_BombCooldownTime = 2, m_BaitCooldownTime = 2, m_AirStrikeCooldownTime = 2;
  float m_ShootRange = 100;
  std::vector<std::string> m_CheckLayer;

  bool m_Active = false;
  int m_Current = -1;
  bool m_BombCooldown = false, m_BaitCooldown = false, m_AirStrikeCooldown = false;
};

}  // namespace KT
