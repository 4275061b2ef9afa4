#pragma once
// The equipment holder: every held piece in its numbered slot (hand slots 0 to 4 on the HUD's
// weapon buttons, drone slots 5 to 7), switching with put-away and take-out animations, the Use and
// Fire buttons turned into the held piece's use, the drone's consumables (bomb runs, bait and air
// strikes, launched from the drone with their cooldowns), and the saved stocks of those consumables
// and the registry analyzer's charges.
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/GameEvents.h"
#include "defence/DefenceTypes.h"
#include "platform/scene/fields.h"
#include "platform/scene/singleton.h"
#include "platform/time/routine.h"
#include "platform/time/timers.h"

namespace bg {
class Transform;
}

namespace KT {

class KT_Weapon;
class KT_RegistryAnalyzer;

class KT_CharacterWeapon : public bg::Singleton<KT_CharacterWeapon> {
 public:
  struct WeaponData {
    int BombCount = 0;
    int BaitCount = 0;
    int AirStrikeCount = 0;
    int RegistryCount = 0;
    void VisitFields(bg::FieldVisitor& v);
  };
  static constexpr int HandSlots = 5;
  static constexpr int FirstDroneSlot = HandSlots;
  static constexpr int SlotCount = 8;
  // The named controls that take out the piece of a hand slot: keys 1 to 5 on foot, and the HUD's
  // weapon buttons.
  static constexpr std::array<const char*, HandSlots> SlotActions{"Weapon0", "Weapon1", "Weapon2", "Weapon3",
                                                                  "Weapon4"};

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

  void AddWeapon(int index, KT_Weapon* weapon);
  // Shows the controls' button of a hand slot once its tool is picked up.
  void PickUpWeapon(int index);
  bool PickedUp(int index) const;
  // Takes out the piece of that slot, puts away the held one (the same hand slot again, or -1).
  void EquipWeapon(int index);
  int currentWeaponIndex() const { return m_CurrentWeaponIndex; }
  bool IsEquipWeapon() const { return m_CurrentWeaponIndex >= 0; }
  KT_Weapon* Weapon() const { return m_Weapon.get(); }
  KT_Weapon* WeaponAt(int index) const;
  bool IsChangingWeapon() const { return m_IsChangingWeapon; }
  void SetIsChangingWeapon(bool changing);

  void AddRegistryCount(int count, bool isInit);

  void Save();
  void Load();
  // Whether the record under the save key is absent, or can be read and holds no stock below 0.
  bool RecordReadable() const;
  const std::string& SaveKey() const { return m_SaveKey; }

  int Bomb() const { return m_BombCount; }
  int BaitCount() const { return m_BaitCount; }
  int AirStrikeCount() const { return m_AirStrikeCount; }
  int registryCount() const;
  // Setting a stock stores it and raises its count event with its kind (0 bombs, 1 bait, 2 air strikes).
  void SetBomb(int count) { GameEvents::Get().EquipmentCountChange.Invoke(0, m_BombCount = count); }
  void SetBaitCount(int count) { GameEvents::Get().EquipmentCountChange.Invoke(1, m_BaitCount = count); }
  void SetAirStrikeCount(int count) { GameEvents::Get().EquipmentCountChange.Invoke(2, m_AirStrikeCount = count); }

  // A bomb run where the aim meets something; false (nothing spent) when it meets nothing in range.
  bool ShootBomb();
  void ShootBait();
  void ShootAirStrike();
  // Each spends one of its stock, raises its count and cools down for its time.
  void BombCooldown();
  void BaitCooldown();
  void AirStrikeCooldown();
  bool BombCooling() const { return m_BombCooldown; }
  bool BaitCooling() const { return m_BaitCooldown; }
  bool AirStrikeCooling() const { return m_AirStrikeCooldown; }
  // Whether a listed position lies closer than 3 units to pos.
  static bool CheckPos(const glm::vec3& pos, const std::vector<glm::vec3>& posList);

  // Kind (0 bombs, 1 bait, 2 air strikes) and the seconds of its cooldown, for the drone panel.
  bg::Event<int, float> CooldownStarted;

 private:
  bg::Routine CreateTarget(glm::vec3 pos);
  // The aiming ray: the interaction ray within the range on the check layers.
  bool Aim(glm::vec3& point) const;
  void Launch(const bg::PrefabRef& tmpl, BulletType type, float power);
  void Cooldown(int kind, bool& flag, float seconds);
  void SetWeapon(KT_Weapon* weapon);
  void CollectWeapons();
  KT_RegistryAnalyzer* Analyzer() const;

  std::string m_SaveKey;
  bg::Ref<bg::Transform> m_WeaponParent;
  std::vector<bg::Ref<KT_Weapon>> m_Weapons;
  std::array<bool, HandSlots> m_PickedUp{};
  int m_CurrentWeaponIndex = -1;
  bg::Ref<KT_Weapon> m_Weapon;
  bool m_IsChangingWeapon = false;
  bg::TimerHandle m_EquipTimer, m_ChangeTimer;
  int m_BombCount = 0, m_BaitCount = 0, m_AirStrikeCount = 0;
  int m_RegistryCount = 1;

  bool m_BombCooldown = false, m_BaitCooldown = false, m_AirStrikeCooldown = false;
  float m_BombCooldownTime = 2, m_BaitCooldownTime = 2, m_AirStrikeCooldownTime = 2;
  bg::PrefabRef m_BombTarget, m_AirStrikeBullet, m_Bait;
  glm::vec2 m_BombArea{-6, 6};
  float m_Count = 12;
  bg::Ref<bg::Transform> m_BulletSpawnTrans;
  float m_ShootRange = 100;
  std::vector<std::string> m_CheckLayer;
  uint32_t m_CheckMask = 0;
};

}  // namespace KT
