#include "player/KT_CharacterWeapon.h"

#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/text/json.h"

namespace KT {

void KT_CharacterWeapon::WeaponData::VisitFields(bg::FieldVisitor& v) {
  v.Field("BombCount", BombCount);
  v.Field("BaitCount", BaitCount);
  v.Field("AirStrikeCount", AirStrikeCount);
  v.Field("RegistryCount", RegistryCount);
}

void KT_CharacterWeapon::VisitFields(bg::FieldVisitor& v) { v.Field("m_SaveKey", m_SaveKey); }

void KT_CharacterWeapon::PickUpWeapon(int index) {
  if (index < 0 || index >= HandSlots) return;
  GameEvents::Get().WeaponButtonShown.Invoke(index, true);
}

void KT_CharacterWeapon::Save() {
  if (GameManager* game = GameManager::Instance())
    game->SetSaveData(m_SaveKey,
                      bg::ToJsonText(WeaponData{m_BombCount, m_BaitCount, m_AirStrikeCount, m_RegistryCount}));
}

bool KT_CharacterWeapon::RecordReadable() const {
  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_SaveKey) : std::string();
  if (text.empty()) return true;
  const auto record = bg::FromJsonText<WeaponData>(text);
  // Stocks are counted up from nothing; a negative one was never written by the game.
  return record && record->BombCount >= 0 && record->BaitCount >= 0 && record->AirStrikeCount >= 0 &&
         record->RegistryCount >= 0;
}

void KT_CharacterWeapon::Load() {
  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_SaveKey) : std::string();
  auto record = text.empty() ? std::nullopt : bg::FromJsonText<WeaponData>(text);
  // Without a record: no stocks and the analyzer's first charge.
  const WeaponData data = record ? *record : WeaponData{0, 0, 0, 1};
  m_BombCount = data.BombCount;
  m_BaitCount = data.BaitCount;
  m_AirStrikeCount = data.AirStrikeCount;
  m_RegistryCount = data.RegistryCount;
}

BG_REGISTER_COMPONENT(KT_CharacterWeapon);

}  // namespace KT
