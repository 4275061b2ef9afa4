/*
 * Turns the player's trigger contacts into state on the movement component, day guide steps and
 * door calls, choosing by the tag of the area touched. Enter and exit mirror each other: flags set
 * on the way in are cleared on the way out, and a door is given the same collider both times, so
 * both calls name the same body. Without a movement component nothing happens.
 */
#include "player/KT_CharacterCollision.h"

#include "base/BaseManager.h"
#include "core/DayManager.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "player/KT_AutoDoor.h"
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
    // The shelf target appears only when Advance accepts this guide step, so a later visit that
    // advances nothing leaves it alone.
    if (DayManager* days = DayManager::Instance(); days && days->Advance(GuideTrigger::EnterRechargeArea))
      if (BaseManager* base = BaseManager::Instance()) base->ShowShelveTarget();
  } else if (area->CompareTag("AutoDoor")) {
    // The tag may sit on a child volume, so the door is looked up through the parents.
    KT_AutoDoor* door = area->GetComponentInParent<KT_AutoDoor>();
    if (door && door->CanInteract() && door->CharacterCanInteract()) door->Interact(BodyCollider());
  }
}

// The body's own collider stands for the player in a door's list of bodies.
bg::Collider* KT_CharacterCollision::BodyCollider() const {
  KT_CharacterMovement* body = m_Movement.get();
  return body ? body->Controller() : nullptr;
}

void KT_CharacterCollision::OnTriggerExit(bg::Collider* other) {
  KT_CharacterMovement* body = m_Movement.get();
  if (!other || !body) return;
  const bg::GameObject* area = other->gameObject();
  if (area->CompareTag("CheckPoint"))
    body->InCheckPoint = false;
  else if (area->CompareTag("RechargeArea"))
    body->InRechargeArea = false;
  else if (area->CompareTag("AutoDoor"))
    if (KT_AutoDoor* door = area->GetComponentInParent<KT_AutoDoor>();
        door && door->ShouldEnd() && door->CharacterCanInteract())
      door->InteractEnd(BodyCollider());
}

BG_REGISTER_COMPONENT(KT_CharacterCollision);

}  // namespace KT
