/*
 * Stores the provision count and has BaseManager check the dining room's provisions after each
 * change; when there is no manager, only the count is updated.
 */
#include "base/KT_DiningRoom.h"

#include "base/BaseManager.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"

namespace KT {

void KT_DiningRoom::VisitFields(bg::FieldVisitor& v) {
  KT_ConsumeBase::VisitFields(v);
  v.Field("m_SeatCount", m_SeatCount);
}

void KT_DiningRoom::SetCurrentProvision(int count) {
  m_CurrentProvision = count;
  if (BaseManager* base = BaseManager::Instance()) base->CheckDiningRoomProvision();
}

void KT_DiningRoom::RunBaseCheck() {
  if (BaseManager* base = BaseManager::Instance()) base->CheckDiningRoom();
}

BG_REGISTER_COMPONENT(KT_DiningRoom);

}  // namespace KT
