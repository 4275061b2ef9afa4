#include "base/BaseManager.h"

#include <algorithm>

#include "base/KT_CheckTable.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/time/random.h"
#include "survivors/KT_Survivor.h"

namespace KT {
namespace {

void AddOnce(std::vector<bg::Ref<KT_Survivor>>& list, KT_Survivor* s) {
  if (!s || std::find(list.begin(), list.end(), s) != list.end()) return;
  list.emplace_back(s);
}

int LiveCount(const std::vector<bg::Ref<KT_Survivor>>& list) {
  return static_cast<int>(std::count_if(list.begin(), list.end(), [](const auto& s) { return bool(s); }));
}

}  // namespace

void BaseManager::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_SaveKey", m_SaveKey);
  v.Field("m_EntranceCheckTable", m_EntranceCheckTable);
  v.Field("m_QuarantineCheckTable", m_QuarantineCheckTable);
  v.Field("m_SurvivorStand", m_SurvivorStand);
  v.Field("m_CharacterTrans", m_CharacterTrans);
  v.Field("m_GoodsCartSpawnTrans", m_GoodsCartSpawnTrans);
  v.Field("m_EvacuationTrans", m_EvacuationTrans);
  v.Field("m_TruckTrans", m_TruckTrans);
  v.Field("m_EvacuationCam", m_EvacuationCam);
}

void BaseManager::AddBlockSurvivor(KT_Survivor* s) { AddOnce(m_BlockSurvivors, s); }

void BaseManager::AddQuarantineSurvivor(KT_Survivor* s) { AddOnce(m_QuarantineSurvivors, s); }

void BaseManager::RemoveQuarantineSurvivor(KT_Survivor* s) {
  std::erase_if(m_QuarantineSurvivors, [s](const auto& r) { return !r || r.get() == s; });
}

std::pair<bg::Transform*, int> BaseManager::GetStand() {
  m_IsStand.resize(m_SurvivorStand.size(), false);
  std::vector<int> free;
  for (size_t i = 0; i < m_IsStand.size(); ++i)
    if (!m_IsStand[i] && m_SurvivorStand[i]) free.push_back(static_cast<int>(i));
  if (free.empty()) return {nullptr, -1};
  const int index = free[bg::Random::Range(0, static_cast<int>(free.size()))];
  m_IsStand[index] = true;
  return {m_SurvivorStand[index].get(), index};
}

void BaseManager::SetStandIndex(int index, bool isTrue) {
  if (index < 0 || index >= static_cast<int>(m_SurvivorStand.size())) return;
  m_IsStand.resize(m_SurvivorStand.size(), false);
  m_IsStand[index] = isTrue;
}

int BaseManager::BlockSurvivorCount() const { return LiveCount(m_BlockSurvivors); }

int BaseManager::QuarantineSurvivorCount() const { return LiveCount(m_QuarantineSurvivors); }

KT_Survivor* BaseManager::GetQuarantineFirstSurvivor() const {
  for (const auto& s : m_QuarantineSurvivors)
    if (s) return s.get();
  return nullptr;
}

BG_REGISTER_COMPONENT(BaseManager);

}  // namespace KT
