#include "player/KT_CharacterCollision.h"

#include "base/BaseManager.h"
#include "core/DayManager.h"
#include "platform/physics/collider.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "player/KT_CharacterMovement.h"

namespace KT {

void KT_CharacterCollision::VisitFields(bg::FieldVisitor& v) { v.Field("m_Movement", m_Movement); }

void KT_CharacterCollision::Awake() {
  if (!m_Movement) m_Movement = gameObject()->GetComponent<KT_CharacterMovement>();
}

void KT_CharacterCollision::OnTriggerEnter(bg::Collider* other) {
  KT_CharacterMovement* body = m_Movement.get();
  if (!other || !body) return;
  const bg::GameObject* area = other->gameObject();
  if (area->CompareTag("CheckPoint")) {
    body->InCheckPoint = true;
    if (DayManager* days = DayManager::Instance()) days->Advance(GuideTrigger::EnterCheckPoint);
  } else if (area->CompareTag("RechargeArea")) {
    body->InRechargeArea = true;
    if (DayManager* days = DayManager::Instance(); days && days->Advance(GuideTrigger::EnterRechargeArea))
      if (BaseManager* base = BaseManager::Instance()) base->ShowShelveTarget();
  }
  // "AutoDoor" volumes open their door for the player once the doors can be used.
}

void KT_CharacterCollision::OnTriggerExit(bg::Collider* other) {
  KT_CharacterMovement* body = m_Movement.get();
  if (!other || !body) return;
  const bg::GameObject* area = other->gameObject();
  if (area->CompareTag("CheckPoint"))
    body->InCheckPoint = false;
  else if (area->CompareTag("RechargeArea"))
    body->InRechargeArea = false;
}

BG_REGISTER_COMPONENT(KT_CharacterCollision);

}  // namespace KT
