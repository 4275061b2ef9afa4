#include "base/BaseManager.h"

#include <algorithm>

#include "base/KT_CheckTable.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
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

int BaseManager::BlockSurvivorCount() const { return LiveCount(m_BlockSurvivors); }

int BaseManager::QuarantineSurvivorCount() const { return LiveCount(m_QuarantineSurvivors); }

KT_Survivor* BaseManager::GetQuarantineFirstSurvivor() const {
  for (const auto& s : m_QuarantineSurvivors)
    if (s) return s.get();
  return nullptr;
}

BG_REGISTER_COMPONENT(BaseManager);

}  // namespace KT
