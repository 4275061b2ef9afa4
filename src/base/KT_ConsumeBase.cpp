/*
 * Keeps a consumer's connected flag, its lights and the listeners of ConnectEvent in step.
 * SetConnect does only that; SetIsConnect and UnlockSuccess also ask the manager to check the
 * power.
 */
#include "base/KT_ConsumeBase.h"

#include "base/BaseManager.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"

namespace KT {

void KT_ConsumeBase::VisitFields(bg::FieldVisitor& v) {
  KT_Base::VisitFields(v);
  v.Field("m_ConsumeEnergy", m_ConsumeEnergy);
  v.Field("m_Lights", m_Lights);
}

void KT_ConsumeBase::SetConnect(bool isConnect) {
  // Set before the event, so a listener that asks IsConnect gets the new value.
  m_IsConnent = isConnect;
  for (const auto& light : m_Lights)
    if (bg::GameObject* obj = light.get()) obj->SetActive(isConnect);
  ConnectEvent.Invoke(isConnect);
}

void KT_ConsumeBase::SetIsConnect(bool value) {
  SetConnect(value);
  if (BaseManager* base = BaseManager::Instance()) base->CheckConnect(false);
}

void KT_ConsumeBase::UnlockSuccess() {
  KT_Base::UnlockSuccess();
  if (BaseManager* base = BaseManager::Instance()) base->CheckConnect(IsInit);
}

}  // namespace KT
