/*
 * Carries one building through its life: bought, raised level by level, saved and restored.
 * TryUnlock and TryUpgrade ask the matching Can method, then the Success method takes the money
 * and changes the state through SetCurrentLevel and SetIsUnlock, which refresh the look and raise
 * the events. Load and the free branch of Init go through the same setters with IsInit set, so
 * listeners can tell a restored or free building from a bought one. Stock lives in the drop area,
 * whose events are passed on to the AddSupply and RemoveSupply hooks.
 */
#include "base/KT_Base.h"

#include <algorithm>

#include "base/BaseManager.h"
#include "base/KT_BaseArea.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/log/log.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/text/json.h"

namespace KT {

void KT_Base::BaseData::VisitFields(bg::FieldVisitor& v) {
  v.Field("IsUnlock", IsUnlock);
  v.Field("Level", Level);
}

void KT_Base::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_SaveKey", m_SaveKey, bg::Required);
  v.Field("m_BaseType", m_BaseType);
  v.Field("m_BuildName", m_BuildName);
  v.Field("m_BuildDesc", m_BuildDesc);
  v.Field("m_BuildIcon", m_BuildIcon);
  v.Field("m_PropertyIcon", m_PropertyIcon);
  v.Field("m_PropertyName", m_PropertyName);
  v.Field("m_UnlockMoney", m_UnlockMoney);
  v.Field("m_UpgradeMoney", m_UpgradeMoney);
  v.Field("m_BaseObj", m_BaseObj);
  v.Field("m_LevelObj", m_LevelObj);
  v.Field("m_SupplyArea", m_SupplyArea);
}

void KT_Base::Awake() {
  // The stock follows the items lying in the drop area, one for one.
  if (KT_BaseArea* area = m_SupplyArea.get()) {
    // The handlers capture this, so the tokens are kept for OnDestroy to unsubscribe before the
    // building goes away. The hooks are virtual, so a derived building's version runs.
    m_AddToken = area->AddSupply.Subscribe([this] { AddSupply(); });
    m_RemoveToken = area->RemoveSupply.Subscribe([this] { RemoveSupply(); });
  }
}

void KT_Base::OnDestroy() {
  if (KT_BaseArea* area = m_SupplyArea.get()) {
    area->AddSupply.Unsubscribe(m_AddToken);
    area->RemoveSupply.Unsubscribe(m_RemoveToken);
  }
}

std::string KT_Base::BuildName() const { return KT_GameHelper::GetLocalizedText(m_BuildName); }

std::string KT_Base::BuildDesc() const { return KT_GameHelper::GetLocalizedText(m_BuildDesc); }

// The price list sets the number of levels: three prices mean levels 0 to 2. An empty list still
// leaves one level.
int KT_Base::LevelCount() const { return std::max(1, static_cast<int>(m_UpgradeMoney.size())); }

int KT_Base::CurrentUpgrade() const {
  if (m_UpgradeMoney.empty()) return 0;
  // The clamp lets a locked building, at level -1, read the first price.
  const int i = std::clamp(m_CurrentLevel, 0, static_cast<int>(m_UpgradeMoney.size()) - 1);
  return m_UpgradeMoney[static_cast<size_t>(i)];
}

std::vector<int> KT_Base::GetPropertyValue() const { return std::vector<int>(m_PropertyName.size(), 0); }

// Locking stops after the look is refreshed: the check and UnlockEvent belong to unlocking alone.
// They come last, so listeners find the building already standing.
void KT_Base::SetIsUnlock(bool value) {
  m_IsUnlock = value;
  if (m_BaseObj) m_BaseObj->SetActive(value);
  UpdateLook();
  if (!value) return;
  RunBaseCheck();
  UnlockEvent.Invoke();
}

void KT_Base::SetCurrentLevel(int level) {
  // With three levels a request for 5 becomes 2 and -1 becomes 0, so the locked level -1 cannot be
  // set through here; Init writes it directly.
  m_CurrentLevel = std::clamp(level, 0, LevelCount() - 1);
  UpdateLook();
  LevelChange.Invoke(m_CurrentLevel);
}

void KT_Base::UpdateLook() {
  // Looks add up: at level 1 both entry 0 and entry 1 are shown. While locked, none is.
  for (size_t i = 0; i < m_LevelObj.size(); ++i)
    if (bg::GameObject* obj = m_LevelObj[i].get()) obj->SetActive(m_IsUnlock && m_CurrentLevel >= static_cast<int>(i));
}

// ---- unlocking and upgrading ---------------------------------------------------------------------

bool KT_Base::HasMoney(int price) {
  // Nothing to pay is always affordable, even in debt: a free building must not stay locked.
  if (price <= 0) return true;
  const GameManager* game = GameManager::Instance();
  // Without a game manager there is no balance to check, so anything with a price is refused.
  return game && game->Money() >= price;
}

void KT_Base::NotEnoughMoney() {
  GameEvents::Get().Notice.Invoke(KT_GameHelper::GetLocalizedText("NOT_ENOUGH_MONEY"), 3.0f);
}

void KT_Base::TryUnlock() {
  if (!CanUnlock()) return;
  UnlockSuccess();
  IsInit = false;
}

bool KT_Base::CanUnlock() {
  if (HasMoney(m_UnlockMoney)) return !m_IsUnlock;
  NotEnoughMoney();
  return false;
}

void KT_Base::UnlockSuccess() {
  if (m_UnlockMoney > 0)
    if (GameManager* game = GameManager::Instance()) game->GiveMoney(SettlementType::BuildingsBuy, -m_UnlockMoney, 1);
  // The level comes before the unlocking, so UnlockEvent listeners read level 0 and not the locked
  // -1.
  SetCurrentLevel(0);
  SetIsUnlock(true);
}

void KT_Base::TryUpgrade() {
  if (CanUpgrade()) UpgradeSuccess();
}

bool KT_Base::CanUpgrade() {
  // A locked building is bought, not raised.
  if (!m_IsUnlock) return false;
  if (HasMoney(CurrentUpgrade())) return !IsMaxLevel();
  NotEnoughMoney();
  return false;
}

void KT_Base::UpgradeSuccess() {
  // Read before the level rises, because CurrentUpgrade depends on it: with prices 100, 200, 300,
  // going from level 0 to 1 costs 100.
  const int price = CurrentUpgrade();
  if (price > 0)
    if (GameManager* game = GameManager::Instance()) game->GiveMoney(SettlementType::BuildingsBuy, -price, 1);
  SetCurrentLevel(m_CurrentLevel + 1);
  RunBaseCheck();
  UpgradeEvent.Invoke();
}

void KT_Base::UseSupply(int count) {
  if (KT_BaseArea* area = m_SupplyArea.get()) area->UseItem(count);
}

// ---- persistence ---------------------------------------------------------------------------------

void KT_Base::Load() {
  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_SaveKey) : std::string();
  std::optional<BaseData> record;
  if (!text.empty()) {
    record = bg::FromJsonText<BaseData>(text);
    if (!record) bg::log::Warn("%s %s: the record under \"%s\" is not readable", TypeName().c_str(), name().c_str(),
                               m_SaveKey.c_str());
  }
  // An absent, unreadable or locked record leads to the new-game state, so a building without a
  // price still unlocks.
  if (!record || !record->IsUnlock) {
    Init();
    return;
  }
  IsInit = true;
  SetCurrentLevel(record->Level);
  SetIsUnlock(true);
  // Raised a second time because SetCurrentLevel ran while the building was still locked, when
  // LevelValue gives the first entry. Now listeners read the values of the restored level.
  LevelChange.Invoke(m_CurrentLevel);
  IsInit = false;
  if (KT_BaseArea* area = m_SupplyArea.get()) area->Load();
}

void KT_Base::Init() {
  if (m_UnlockMoney <= 0) {
    IsInit = true;
    TryUnlock();
    IsInit = false;
    return;
  }
  // Written directly, since SetCurrentLevel would lift -1 to 0 and raise LevelChange.
  m_IsUnlock = false;
  m_CurrentLevel = -1;
  if (m_BaseObj) m_BaseObj->SetActive(false);
  UpdateLook();
  InitEvent.Invoke();
}

void KT_Base::Save() {
  if (KT_BaseArea* area = m_SupplyArea.get()) area->Save();
  // A locked building's -1 is stored as 0, keeping the saved level in range.
  if (GameManager* game = GameManager::Instance())
    game->SetSaveData(m_SaveKey, bg::ToJsonText(BaseData{m_IsUnlock, m_IsUnlock ? m_CurrentLevel : 0}));
}

bool KT_Base::RecordReadable() const {
  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_SaveKey) : std::string();
  if (KT_BaseArea* area = m_SupplyArea.get(); area && !area->RecordReadable()) return false;
  if (text.empty()) return true;
  const auto record = bg::FromJsonText<BaseData>(text);
  // Stricter than Load, which clamps: with three levels, an unlocked record at level 3 fails here.
  // The level of a locked record is not looked at.
  return record && (!record->IsUnlock || (record->Level >= 0 && record->Level < LevelCount()));
}

}  // namespace KT
