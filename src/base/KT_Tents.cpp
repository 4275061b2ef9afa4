#include "base/KT_Tents.h"

#include <algorithm>

#include "base/BaseManager.h"
#include "core/GameManager.h"
#include "platform/log/log.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/text/json.h"
#include "survivors/KT_Survivor.h"

namespace KT {

void KT_Tents::BaseData::VisitFields(bg::FieldVisitor& v) {
  v.Field("IsUnlock", IsUnlock);
  v.Field("Level", Level);
}

void KT_Tents::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_SaveKey", m_SaveKey, bg::Required);
  v.Field("m_UnlockMoney", m_UnlockMoney);
  v.Field("m_BaseObj", m_BaseObj);
  v.Field("m_IsBig", m_IsBig);
  v.Field("m_Index", m_Index);
  v.Field("m_BedCount", m_BedCount, bg::Required);
}

void KT_Tents::OnDestroy() { DropSleepers(); }

void KT_Tents::SetIsUnlock(bool value) {
  m_IsUnlock = value;
  if (m_BaseObj) m_BaseObj->SetActive(value);
  if (!value) return;
  if (BaseManager* base = BaseManager::Instance()) {
    base->CheckTents();
    base->CheckSurvivor();
  }
}

void KT_Tents::SetCurrentLevel(int level) {
  m_CurrentLevel = m_BedCount.empty() ? -1 : std::clamp(level, 0, LevelCount() - 1);
}

int KT_Tents::CurrentBed() const {
  if (m_BedCount.empty()) return 0;
  const int level = m_IsUnlock ? std::clamp(m_CurrentLevel, 0, LevelCount() - 1) : 0;
  return m_BedCount[level];
}

bool KT_Tents::CanLiveIn() const { return CurrentSurvivor() < CurrentBed(); }

void KT_Tents::AddSurvivor(KT_Survivor* s) {
  if (!s || std::find(SurvivorList.begin(), SurvivorList.end(), s) != SurvivorList.end()) return;
  m_DeathTokens.push_back(s->DeathEvent.Subscribe([this](KT_Survivor* dead) { RemoveSurvivor(dead); }));
  SurvivorList.emplace_back(s);
}

void KT_Tents::RemoveSurvivor(KT_Survivor* s) {
  auto it = std::find(SurvivorList.begin(), SurvivorList.end(), s);
  if (!s || it == SurvivorList.end()) return;
  const size_t i = static_cast<size_t>(it - SurvivorList.begin());
  s->DeathEvent.Unsubscribe(m_DeathTokens[i]);
  SurvivorList.erase(it);
  m_DeathTokens.erase(m_DeathTokens.begin() + static_cast<std::ptrdiff_t>(i));
}

void KT_Tents::DropSleepers() {
  for (size_t i = 0; i < SurvivorList.size(); ++i)
    if (KT_Survivor* s = SurvivorList[i].get()) s->DeathEvent.Unsubscribe(m_DeathTokens[i]);
  SurvivorList.clear();
  m_DeathTokens.clear();
}

void KT_Tents::Load() {
  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_SaveKey) : std::string();
  std::optional<BaseData> record;
  if (!text.empty()) {
    record = bg::FromJsonText<BaseData>(text);
    if (!record) bg::log::Warn("KT_Tents %s: the record under \"%s\" is not readable", name().c_str(), m_SaveKey.c_str());
  }
  if (!record || !record->IsUnlock) {
    Init();
    return;
  }
  SetCurrentLevel(record->Level);
  SetIsUnlock(true);
}

void KT_Tents::Init() {
  if (m_UnlockMoney > 0) {
    m_IsUnlock = false;
    m_CurrentLevel = -1;
    if (m_BaseObj) m_BaseObj->SetActive(false);
    return;
  }
  SetCurrentLevel(0);
  SetIsUnlock(true);
}

void KT_Tents::Save() const {
  if (GameManager* game = GameManager::Instance())
    game->SetSaveData(m_SaveKey, bg::ToJsonText(BaseData{m_IsUnlock, m_IsUnlock ? m_CurrentLevel : 0}));
}

bool KT_Tents::RecordReadable() const {
  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_SaveKey) : std::string();
  if (text.empty()) return true;
  const auto record = bg::FromJsonText<BaseData>(text);
  return record && (!record->IsUnlock || (record->Level >= 0 && record->Level < std::max(LevelCount(), 1)));
}

BG_REGISTER_COMPONENT(KT_Tents);

}  // namespace KT
