#include "core/KT_UpgradeItem.h"

#include "core/GameManager.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/text/json.h"

namespace KT {

void KT_UpgradeItem::UpgradeItemData::VisitFields(bg::FieldVisitor& v) { v.Field("IsUpgrade", IsUpgrade); }

void KT_UpgradeItem::VisitFields(bg::FieldVisitor& v) { v.Field("m_SaveKey", m_SaveKey); }

void KT_UpgradeItem::Load() {
  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_SaveKey) : std::string();
  auto record = text.empty() ? std::nullopt : bg::FromJsonText<UpgradeItemData>(text);
  SetIsUpgrade(record ? record->IsUpgrade : false);
}

bool KT_UpgradeItem::RecordReadable() const {
  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_SaveKey) : std::string();
  return text.empty() || bg::FromJsonText<UpgradeItemData>(text).has_value();
}

void KT_UpgradeItem::Save() {
  if (GameManager* game = GameManager::Instance())
    game->SetSaveData(m_SaveKey, bg::ToJsonText(UpgradeItemData{m_IsUpgrade}));
}

BG_REGISTER_COMPONENT(KT_UpgradeItem);

}  // namespace KT
