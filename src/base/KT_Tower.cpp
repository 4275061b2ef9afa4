/*
 * Reads the tower's per-level damage factors after the shared consumer fields, and hands its base
 * check to BaseManager::CheckTower.
 */
#include "base/KT_Tower.h"

#include "base/BaseManager.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"

namespace KT {

void KT_Tower::VisitFields(bg::FieldVisitor& v) {
  KT_ConsumeBase::VisitFields(v);
  v.Field("m_Cut", m_Cut);
}

void KT_Tower::RunBaseCheck() {
  if (BaseManager* base = BaseManager::Instance()) base->CheckTower();
}

BG_REGISTER_COMPONENT(KT_Tower);

}  // namespace KT
