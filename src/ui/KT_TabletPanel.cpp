#include "ui/KT_TabletPanel.h"

#include "core/DayManager.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/label.h"
#include "services/AudioManager.h"
#include "survivors/KT_Survivor.h"
#include "ui/tablet/KT_TabletPartPanel.h"
#include "ui/tablet/KT_UIButton.h"

namespace KT {

void KT_TabletPanel::Awake() {
  Singleton::Awake();
  GameEvents& events = GameEvents::Get();
  m_Listeners.Listen(events.NewGameStarted, [this] { NewGame(); });
  m_Listeners.Listen(events.TabletTabInteractable, [this](int tab, bool on) { SetButtonInteractable(tab, on); });
  m_Listeners.Listen(events.AutoSupplyChanged, [this](bool on) { UpdateAutoSupplyUI(on); });
  m_Listeners.Listen(events.SurvivorAtCheck, [this](KT_Survivor* survivor) { SetSurvivor(survivor); });
}

void KT_TabletPanel::Open() {
  m_Open = true;
  if (DayManager* day = DayManager::Instance()) {
    if (day->Day() == 1 && day->DayStep() == 4) SetCurrentBtn(TabButton(1));
    if (day->Day() == 3 && day->DayStep() == 0) {
      day->SetDayStep(1);
      SetCurrentBtn(TabButton(2));
    }
  }
}

void KT_TabletPanel::Close() { m_Open = false; }

bool KT_TabletPanel::AddTab(KT_TabletPartPanel* panel) {
  if (!panel || panel->TabIndex() < 0 || panel->TabIndex() >= TabCount) return false;
  m_TabletPartPanels[panel->TabIndex()] = panel;
  return true;
}

KT_TabletPartPanel* KT_TabletPanel::Tab(int index) const {
  return index >= 0 && index < TabCount ? m_TabletPartPanels[index].get() : nullptr;
}

KT_UIButton* KT_TabletPanel::TabButton(int) const { return nullptr; }

void KT_TabletPanel::SetCurrentBtn(KT_UIButton* button) {
  if (m_CurrentBtn.get() == button) return;
  if (KT_UIButton* old = m_CurrentBtn.get()) {
    old->Deselect();
    if (KT_TabletPartPanel* tab = Tab(old->Index())) tab->SetActive(false);
  }
  m_CurrentBtn = button;
  if (button) {
    button->Select();
    if (KT_TabletPartPanel* tab = Tab(button->Index())) tab->SetActive(true);
  }
}

int KT_TabletPanel::CurrentTab() const { return m_CurrentBtn ? m_CurrentBtn->Index() : -1; }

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

void KT_TabletPanel::SetSurvivor(KT_Survivor* survivor) {
  m_Survivor = survivor;
  for (int tab : {0, 1})
    if (KT_TabletPartPanel* panel = Tab(tab)) panel->SetSurvivor(survivor);
}

KT_Survivor* KT_TabletPanel::Survivor() const { return m_Survivor.get(); }

void KT_TabletPanel::UpdateSurvivor() {
  for (int tab : {0, 1})
    if (KT_TabletPartPanel* panel = Tab(tab)) panel->UpdateSurvivor();
}

void KT_TabletPanel::SelectButton(SymptomType, int) {}

BG_REGISTER_COMPONENT(KT_TabletPanel);

}  // namespace KT
