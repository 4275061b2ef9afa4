#include "ui/KT_TabletPanel.h"

#include "survivors/KT_Survivor.h"

#include "platform/scene/registry.h"

namespace KT {

void KT_TabletPanel::Awake() {
  Singleton::Awake();
  GameEvents& events = GameEvents::Get();
  m_Listeners.Listen(events.NewGameStarted, [this] { NewGame(); });
  m_Listeners.Listen(events.TabletTabInteractable, [this](int tab, bool on) { SetButtonInteractable(tab, on); });
  m_Listeners.Listen(events.AutoSupplyChanged, [this](bool on) { UpdateAutoSupplyUI(on); });
  m_Listeners.Listen(events.SurvivorAtCheck, [this](KT_Survivor* survivor) { SetSurvivor(survivor); });
}

void KT_TabletPanel::SetButtonInteractable(int index, bool interactable) {
  if (index >= 0 && index < TabCount) m_Interactable[index] = interactable;
}

void KT_TabletPanel::NewGame() {
  for (int tab : {0, 2, 3, 4}) SetButtonInteractable(tab, false);
}

void KT_TabletPanel::UpdateAutoSupplyUI(bool isOn) { m_AutoSupplyUIOn = isOn; }

bool KT_TabletPanel::ButtonInteractable(int index) const {
  return index >= 0 && index < TabCount && m_Interactable[index];
}

void KT_TabletPanel::SetSurvivor(KT_Survivor* survivor) { m_Survivor = survivor; }
KT_Survivor* KT_TabletPanel::Survivor() const { return m_Survivor.get(); }

BG_REGISTER_COMPONENT(KT_TabletPanel);

}  // namespace KT
