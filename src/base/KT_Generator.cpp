/*
 * Holds the generator's fuel count and reports changes in two directions, to FuelChange listeners
 * and to BaseManager. A successful unlock asks for the connection check instead.
 */
#include "base/KT_Generator.h"

#include "base/BaseManager.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"

namespace KT {

void KT_Generator::VisitFields(bg::FieldVisitor& v) {
  KT_Base::VisitFields(v);
  v.Field("EnergySupply", EnergySupply);
}

void KT_Generator::SetCurrentFuel(int fuel) {
  m_CurrentFuel = fuel;
  // Listeners run before the manager's check, with m_CurrentFuel already updated.
  FuelChange.Invoke(fuel);
  if (BaseManager* base = BaseManager::Instance()) base->CheckGenerator();
}

void KT_Generator::UnlockSuccess() {
  KT_Base::UnlockSuccess();
  if (BaseManager* base = BaseManager::Instance()) base->CheckConnect(IsInit);
}

void KT_Generator::RunBaseCheck() {
  if (BaseManager* base = BaseManager::Instance()) base->CheckGenerator();
}

BG_REGISTER_COMPONENT(KT_Generator);

}  // namespace KT
