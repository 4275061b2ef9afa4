#pragma once
// The equipment holder. For now only the held slot, the pick-ups shown on the controls and the
// saved stocks; the pieces themselves come with the held-equipment work.
#include <string>

#include "core/GameEvents.h"
#include "platform/scene/singleton.h"

namespace KT {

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

  void VisitFields(bg::FieldVisitor& v) override;

  // Shows the controls' button of a hand slot once its tool is picked up.
  void PickUpWeapon(int index);
  void EquipWeapon(int index) { m_CurrentWeaponIndex = index; }
  int currentWeaponIndex() const { return m_CurrentWeaponIndex; }
  bool IsEquipWeapon() const { return m_CurrentWeaponIndex >= 0; }

  void Save();
  void Load();
  // Whether the record under the save key is absent, or can be read and holds no stock below 0.
  bool RecordReadable() const;
  const std::string& SaveKey() const { return m_SaveKey; }

  int Bomb() const { return m_BombCount; }
  int BaitCount() const { return m_BaitCount; }
  int AirStrikeCount() const { return m_AirStrikeCount; }
  int registryCount() const { return m_RegistryCount; }
  // Setting a stock stores it and raises its count event with its kind (0 bombs, 1 bait, 2 air strikes).
  void SetBomb(int count) { GameEvents::Get().EquipmentCountChange.Invoke(0, m_BombCount = count); }
  void SetBaitCount(int count) { GameEvents::Get().EquipmentCountChange.Invoke(1, m_BaitCount = count); }
  void SetAirStrikeCount(int count) { GameEvents::Get().EquipmentCountChange.Invoke(2, m_AirStrikeCount = count); }

 private:
  std::string m_SaveKey;
  int m_CurrentWeaponIndex = -1;
  int m_BombCount = 0, m_BaitCount = 0, m_AirStrikeCount = 0;
  int m_RegistryCount = 1;
};

}  // namespace KT
