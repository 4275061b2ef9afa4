/*
 * Lets the player use an evacuation console while it is armed. Game events drive the armed flag: a
 * day change clears it and the arming event sets it, both through SetInteractable, so the overlays
 * and the guide marker follow the flag. Interact stops the player's movement, turns the view to
 * the camera transform and broadcasts the start of the sorting. ReadyFinishEvacuation later swaps
 * the ready overlay for the finished one.
 */
#include "player/KT_ConnectEvacuation.h"

#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "player/KT_CharacterFP.h"
#include "player/KT_CharacterMovement.h"

namespace KT {

void KT_ConnectEvacuation::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_CG", m_CG);
  v.Field("m_ReadyCG", m_ReadyCG);
  v.Field("m_ReadyFinishCG", m_ReadyFinishCG);
  v.Field("m_CameraTrans", m_CameraTrans);
  v.Field("m_Target", m_Target);
}

void KT_ConnectEvacuation::Awake() {
  Singleton::Awake();
  // The console's own places, when the scene names none.
  if (!m_CameraTrans) m_CameraTrans = transform()->Find("Camera Trans");
  if (!m_Target) m_Target = transform()->Find("Target");
  // Every day (a new one, or one loaded) starts with the console disarmed.
  m_Listeners.Listen(GameEvents::Get().DayChange, [this](int) { SetInteractable(false); });
  // The day's last survivor gone on an evacuation day, the console lights up for the sorting.
  m_Listeners.Listen(GameEvents::Get().EvacuationConsoleArmed, [this] { SetInteractable(true); });
  // Brings the overlays in line with the starting flag, as neither event need have fired yet.
  Show(m_CG, m_Interactable);
  Show(m_ReadyCG, m_Interactable);
  Show(m_ReadyFinishCG, !m_Interactable);
}

std::string KT_ConnectEvacuation::GetInteractName() const {
  return KT_GameHelper::GetLocalizedText("CONTEXT_EVACUATION_PC");
}

void KT_ConnectEvacuation::Show(const bg::Ref<bg::GameObject>& overlay, bool shown) {
  if (bg::GameObject* o = overlay.get()) o->SetActive(shown);
}

void KT_ConnectEvacuation::SetInteractable(bool armed) {
  m_Interactable = armed;
  Show(m_CG, armed);
  Show(m_ReadyCG, armed);
  Show(m_ReadyFinishCG, !armed);
  bg::Transform* marker = m_Target ? m_Target.get() : transform();
  // m_Marked pairs the guide events: arming twice in a row sends GuideShown once, and disarming an
  // unmarked console sends no GuideHidden.
  if (armed && !m_Marked) {
    m_Marked = true;
    GameEvents::Get().GuideShown.Invoke(marker);
  } else if (!armed && m_Marked) {
    m_Marked = false;
    GameEvents::Get().GuideHidden.Invoke(marker);
  }
}

void KT_ConnectEvacuation::Interact(bg::Collider*) {
  if (!m_Interactable) return;
  GameEvents::Get().SpeakHidden.Invoke();
  if (KT_CharacterMovement* body = KT_CharacterMovement::Instance()) body->SetCanMove(false);
  if (KT_CharacterFP* fp = KT_CharacterFP::Instance()) fp->LookAtTrans(m_CameraTrans.get());
  // Cleared before the event goes out, so listeners of EvacuationStarted already see the sorting
  // as unfinished.
  m_IsReadyFinish = false;
  GameEvents::Get().EvacuationStarted.Invoke();
}

void KT_ConnectEvacuation::ReadyFinishEvacuation() {
  m_IsReadyFinish = true;
  Show(m_ReadyCG, false);
  Show(m_ReadyFinishCG, true);
}

BG_REGISTER_COMPONENT(KT_ConnectEvacuation);

}  // namespace KT
