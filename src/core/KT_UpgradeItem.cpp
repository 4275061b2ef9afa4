/*
 * Carries one upgrade from purchase to saved record. TryUpgrade compares the money with the price,
 * UpgradeSuccess books the cost and marks the item bought, and SetIsUpgrade stores the flag and
 * tells the listeners. Save and Load pass that flag as JSON text through GameManager under
 * m_SaveKey.
 */
#include "core/KT_UpgradeItem.h"

#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/text/json.h"

namespace KT {

void KT_UpgradeItem::UpgradeItemData::VisitFields(bg::FieldVisitor& v) { v.Field("IsUpgrade", IsUpgrade); }

void KT_UpgradeItem::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_SaveKey", m_SaveKey);
  v.Field("m_UpgradeName", m_UpgradeName);
  v.Field("m_UpgradeDesc", m_UpgradeDesc);
  v.Field("m_UpgradePrice", m_UpgradePrice);
}

std::string KT_UpgradeItem::UpgradeName() const { return KT_GameHelper::GetLocalizedText(m_UpgradeName); }

std::string KT_UpgradeItem::UpgradeDesc() const { return KT_GameHelper::GetLocalizedText(m_UpgradeDesc); }

void KT_UpgradeItem::SetIsUpgrade(bool value) {
  m_IsUpgrade = value;
  // Raised after the flag is stored, so a listener reading IsUpgrade finds it bought. Setting
  // false raises nothing.
  if (value) UpgradeEvent.Invoke();
}

void KT_UpgradeItem::TryUpgrade() {
  const GameManager* game = GameManager::Instance();
  // Money equal to the price is enough: 200 buys an upgrade that costs 200.
  if (game && game->Money() >= m_UpgradePrice) {
    UpgradeSuccess();
    return;
  }
  GameEvents::Get().Notice.Invoke(KT_GameHelper::GetLocalizedText("NOT_ENOUGH_MONEY"), 3.0f);
}

void KT_UpgradeItem::UpgradeSuccess() {
  if (GameManager* game = GameManager::Instance())
    game->GiveMoney(SettlementType::BuildingsUpgraded, -m_UpgradePrice, 1);
  SetIsUpgrade(true);
}

void KT_UpgradeItem::Load() {
  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_SaveKey) : std::string();
  // A missing record and an unreadable one both load as not bought; RecordReadable tells them
  // apart.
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
