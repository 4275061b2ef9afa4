/*
 * Turns a quarantined survivor into the one under check: CanInteract tests the survivor's state
 * and that the check is free, and Interact repeats that test before it touches the base or the
 * manager.
 */
#include "survivors/KT_SurvivorCollision.h"

#include "base/BaseManager.h"
#include "core/KT_GameHelper.h"
#include "platform/physics/collider.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"

namespace KT {

void KT_SurvivorCollision::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Survivor", m_Survivor);
  v.Field("m_CheckCollider", m_CheckCollider);
}

void KT_SurvivorCollision::SetSurvivor(KT_Survivor* s, bg::Collider* checkCollider) {
  m_Survivor = s;
  m_CheckCollider = checkCollider;
}

std::string KT_SurvivorCollision::GetInteractName() const {
  return KT_GameHelper::GetLocalizedText("ROOT_CATEGORY_INSPECTION");
}

bool KT_SurvivorCollision::CanInteract() const {
  const KT_Survivor* s = m_Survivor.get();
  const SurvivorManager* manager = SurvivorManager::Instance();
  if (!s || !manager) return false;
  return s->InQuarantine() && !manager->CurrentSurvivor() && s->StandQuarantineDay() > 0 && !s->FallInZombie() &&
         !s->IsDeath;
}

void KT_SurvivorCollision::Interact(bg::Collider*) {
  KT_Survivor* s = m_Survivor.get();
  // A true result also proves that s and the SurvivorManager exist, so s is used below without a
  // null test.
  if (!CanInteract()) return;
  // The base is optional here: without one the survivor still becomes the check survivor and
  // moves.
  if (BaseManager* base = BaseManager::Instance()) base->RemoveQuarantineSurvivor(s);
  if (SurvivorManager* manager = SurvivorManager::Instance()) manager->SetCheckSurvivor(s);
  s->QuarantineMoveToCheck();
}

BG_REGISTER_COMPONENT(KT_SurvivorCollision);

}  // namespace KT
