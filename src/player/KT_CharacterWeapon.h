#pragma once
// The equipment holder: every held piece in its numbered slot (hand slots 0 to 4 on the HUD's
// weapon buttons, drone slots 5 to 7), switching with put-away and take-out animations, the Use and
// Fire buttons turned into the held piece's use, and the saved stocks of the drone's consumables
// and the registry analyzer's charges.
#include <array>
#include <string>
#include <vector>

#include "core/GameEvents.h"
#include "platform/scene/singleton.h"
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

 private:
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
};

}  // namespace KT
