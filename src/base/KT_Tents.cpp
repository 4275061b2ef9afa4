/*
 * Keeps the tent's sleepers and one death subscription for each in two parallel lists, so a
 * survivor's death frees its bed through RemoveSurvivor. Both lists change together, because a
 * token is found by its sleeper's position. Teardown drops the subscriptions before the base class
 * goes, since the callbacks capture this tent.
 */
#include "base/KT_Tents.h"

#include <algorithm>

#include "base/BaseManager.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "survivors/KT_Survivor.h"

namespace KT {

void KT_Tents::VisitFields(bg::FieldVisitor& v) {
  KT_ConsumeBase::VisitFields(v);
  v.Field("m_IsBig", m_IsBig);
  v.Field("m_Index", m_Index);
  v.Field("m_BedCount", m_BedCount, bg::Required);
}

void KT_Tents::OnDestroy() {
  DropSleepers();
  KT_ConsumeBase::OnDestroy();
}

void KT_Tents::RunBaseCheck() {
  if (BaseManager* base = BaseManager::Instance()) {
    base->CheckTents();
    base->CheckSurvivor();
  }
}

// With 4 beds, a third sleeper leaves room and a fourth fills the tent. AddSurvivor does not ask
// this itself.
bool KT_Tents::CanLiveIn() const { return CurrentSurvivor() < CurrentBed(); }

void KT_Tents::AddSurvivor(KT_Survivor* s) {
  if (!s || std::find(SurvivorList.begin(), SurvivorList.end(), s) != SurvivorList.end()) return;
  m_DeathTokens.push_back(s->DeathEvent.Subscribe([this](KT_Survivor* dead) { RemoveSurvivor(dead); }));
  SurvivorList.emplace_back(s);
}

void KT_Tents::RemoveSurvivor(KT_Survivor* s) {
  auto it = std::find(SurvivorList.begin(), SurvivorList.end(), s);
  if (!s || it == SurvivorList.end()) return;
  // The index is taken before the erase, which invalidates the iterator.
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

BG_REGISTER_COMPONENT(KT_Tents);

}  // namespace KT
