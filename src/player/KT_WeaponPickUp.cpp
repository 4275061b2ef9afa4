/*
 * Marks a pick-up on the HUD while it is enabled and hands it to the player on Interact. The index
 * picks the path: negative gives the flashlight, 0 also advances the day's guide, and higher ones
 * hide the spoken line. Tools then go to KT_CharacterWeapon, and the object is deactivated last.
 */
#include "player/KT_WeaponPickUp.h"

#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "player/KT_CharacterFlashlight.h"
#include "player/KT_CharacterWeapon.h"
#include "services/AudioManager.h"

namespace KT {

void KT_WeaponPickUp::VisitFields(bg::FieldVisitor& v) { v.Field("m_Index", m_Index); }

// The HUD marks the pick-up while it lies there.
void KT_WeaponPickUp::OnEnable() {
  m_Marked = true;
  GameEvents::Get().GuideShown.Invoke(transform());
}

void KT_WeaponPickUp::OnDisable() {
  // Interact calls this directly, and deactivating the object brings it round again; the flag lets
  // GuideHidden go out only once.
  if (!m_Marked) return;
  m_Marked = false;
  GameEvents::Get().GuideHidden.Invoke(transform());
}

std::string KT_WeaponPickUp::GetInteractName() const { return KT_GameHelper::GetLocalizedText("CONTEXT_TAKE"); }

void KT_WeaponPickUp::Interact(bg::Collider*) {
  OnDisable();
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("PickUp");
  GameEvents& events = GameEvents::Get();
  if (m_Index < 0) {
    events.ButtonShown.Invoke(ETCButtonType::FlashLight, true, std::string());
    if (KT_CharacterFlashlight* light = KT_CharacterFlashlight::Instance()) light->HasFlashlight = true;
  } else if (m_Index == 0) {
    // The button is enabled only if Advance accepts the trigger, so a pick-up outside that guide
    // step leaves it alone.
    if (DayManager* days = DayManager::Instance(); days && days->Advance(GuideTrigger::PickedUpFirstTool))
      events.NextOneInteractable.Invoke(true);
  } else {
    events.SpeakHidden.Invoke();
  }
  if (m_Index >= 0)
    if (KT_CharacterWeapon* weapon = KT_CharacterWeapon::Instance()) weapon->PickUpWeapon(m_Index);
  gameObject()->SetActive(false);
}

BG_REGISTER_COMPONENT(KT_WeaponPickUp);

}  // namespace KT
