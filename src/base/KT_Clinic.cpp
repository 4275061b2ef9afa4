/*
 * Stores the medkit count and passes each change to BaseManager for a check; with no manager
 * present the count still changes and the check is skipped.
 */
#include "base/KT_Clinic.h"

#include "base/BaseManager.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"

namespace KT {

void KT_Clinic::VisitFields(bg::FieldVisitor& v) {
  KT_ConsumeBase::VisitFields(v);
  v.Field("m_SeatCount", m_SeatCount);
}

void KT_Clinic::SetCurrentMedkits(int count) {
  m_CurrentMedkits = count;
  if (BaseManager* base = BaseManager::Instance()) base->CheckClinicMedkits();
}

void KT_Clinic::RunBaseCheck() {
  if (BaseManager* base = BaseManager::Instance()) base->CheckClinic();
}

BG_REGISTER_COMPONENT(KT_Clinic);

}  // namespace KT
