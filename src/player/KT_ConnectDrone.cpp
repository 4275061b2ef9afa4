/*
 * Works a console that must be armed before it answers. SetInteractable arms or disarms it,
 * switching the panel object and the guide marker together, and a day change disarms it. Interact
 * stops the body and turns the view to the console's camera place at once; 1.5 seconds later it
 * disarms the console, opens the defence purchase and resumes the view.
 */
#include "player/KT_ConnectDrone.h"

#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "player/KT_CharacterFP.h"
#include "player/KT_CharacterMovement.h"
#include "services/AudioManager.h"

namespace KT {

void KT_ConnectDrone::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_CG", m_CG);
  v.Field("m_CameraTrans", m_CameraTrans);
  v.Field("m_Target", m_Target);
}

void KT_ConnectDrone::Awake() {
  Singleton::Awake();
  // The console's own places, when the scene names none.
  if (!m_CameraTrans) m_CameraTrans = transform()->Find("Camera Trans");
  if (!m_Target) m_Target = transform()->Find("Target");
  // Every day (a new one, or one loaded) starts with the console disarmed.
  m_Listeners.Listen(GameEvents::Get().DayChange, [this](int) { SetInteractable(false); });
  // Brings the panel in line with the starting flag without raising a guide event.
  if (bg::GameObject* cg = m_CG.get()) cg->SetActive(m_Interactable);
}

std::string KT_ConnectDrone::GetInteractName() const {
  return KT_GameHelper::GetLocalizedText("DEFENSE_PC_START_INTRO");
}

// m_Marked pairs the guide events: arming twice shows the guide once, and disarming an unmarked
// console hides nothing. The panel is set on each call regardless.
void KT_ConnectDrone::SetInteractable(bool armed) {
  m_Interactable = armed;
  if (bg::GameObject* cg = m_CG.get()) cg->SetActive(armed);
  bg::Transform* marker = m_Target ? m_Target.get() : transform();
  if (armed && !m_Marked) {
    m_Marked = true;
    GameEvents::Get().GuideShown.Invoke(marker);
  } else if (!armed && m_Marked) {
    m_Marked = false;
    GameEvents::Get().GuideHidden.Invoke(marker);
  }
}

void KT_ConnectDrone::Interact(bg::Collider*) {
  if (!m_Interactable) return;
  if (const DayManager* days = DayManager::Instance(); days && days->Day() == 3 && days->DayStep() == 10)
    GameEvents::Get().SpeakHidden.Invoke();
  if (KT_CharacterMovement* body = KT_CharacterMovement::Instance()) body->SetCanMove(false);
  if (KT_CharacterFP* fp = KT_CharacterFP::Instance()) fp->LookAtTrans(m_CameraTrans.get());
  KT_GameHelper::DelayEvent(1.5f, [this] {
    // Disarming here also hides the guide marker, before the purchase opens.
    SetInteractable(false);
    GameEvents::Get().DefencePurchaseOpened.Invoke();
    if (KT_CharacterFP* fp = KT_CharacterFP::Instance()) fp->Resume();
    if (AudioManager* audio = AudioManager::Instance()) audio->StopSound("Alarm");
  }, this);
}

BG_REGISTER_COMPONENT(KT_ConnectDrone);

}  // namespace KT
