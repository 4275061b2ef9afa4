/*
 * Lets the player end the day at the bed, but only when the survivor flow and both consoles have
 * nothing left to do. Interact repeats the CanInteract test, so the rule holds whoever calls it.
 */
#include "player/KT_Bed.h"

#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/registry.h"
#include "player/KT_ConnectDrone.h"
#include "player/KT_ConnectEvacuation.h"
#include "survivors/SurvivorManager.h"

namespace KT {

std::string KT_Bed::GetInteractName() const { return KT_GameHelper::GetLocalizedText("CONTEXT_BED"); }

bool KT_Bed::CanInteract() const {
  const SurvivorManager* survivors = SurvivorManager::Instance();
  if (!survivors || survivors->SurvivorCount() > 0 || survivors->CurrentSurvivor()) return false;
  if (!survivors->BeginCreate || survivors->SurvivorNeedClear()) return false;
  const KT_ConnectDrone* drone = KT_ConnectDrone::StoredInstance();
  const KT_ConnectEvacuation* evacuation = KT_ConnectEvacuation::StoredInstance();
  // A console that does not exist blocks nothing; one that exists must not be interactable.
  return !(drone && drone->Interactable()) && !(evacuation && evacuation->Interactable());
}

void KT_Bed::Interact(bg::Collider*) {
  if (!CanInteract()) return;
  if (GameManager* game = GameManager::Instance()) game->EndDay();
}

BG_REGISTER_COMPONENT(KT_Bed);

}  // namespace KT
