#pragma once
// The hand-held tablet: a full-screen overlay with a row of five tab buttons, a close button and one
// page per tab. It switches tabs, locks and unlocks them by day, and hands the survivor at the
// check to the tabs that show survivors.
//
// Adding a tab of your own: derive from KT_TabletPartPanel, register the component, and put it in
// the scene (a prefab of yours) with "m_TabIndex" set to its slot (0..4) and "m_TitleKey" to the
// string key of its caption. On Start it calls AddTab; the tablet then calls Build(page) once with
// a rectangle that fills the page area, and SetActive as the player switches tabs.
#include <array>

#include "core/GameEvents.h"
#include "platform/scene/singleton.h"
#include "survivors/SurvivorTypes.h"

namespace bg {
class Label;
class RectTransform;
class VisibilityGroup;
}  // namespace bg

namespace KT {

class KT_Survivor;
class KT_TabletPartPanel;
class KT_UIButton;

class KT_TabletPanel : public bg::Singleton<KT_TabletPanel> {
 public:
  static constexpr int TabCount = 5;

  void Awake() override;
  void OnDestroy() override { m_Listeners.Clear(); }

  // Opens or closes the whole tablet (with its slide and sound). Opening runs the guided checks.
  void Open();
  void Close();
  bool IsOpen() const { return m_Open; }
  void SetActive(bool isActive) { isActive ? Open() : Close(); }

  // Puts a tab panel in its slot (its m_TabIndex) and builds its page; a second panel for the same
  // slot replaces the first. Returns false when the slot is out of range.
  bool AddTab(KT_TabletPartPanel* panel);
  KT_TabletPartPanel* Tab(int index) const;
  KT_UIButton* TabButton(int index) const;

  // Switches tabs (none: no tab selected). Tapping the current tab again changes nothing.
  void SetCurrentBtn(KT_UIButton* button);
  KT_UIButton* CurrentBtn() const { return m_CurrentBtn.get(); }
  int CurrentTab() const;

  void SetButtonInteractable(int index, bool interactable);
  // A new game locks every tab but the symptom guide.
  void NewGame();
  void UpdateAutoSupplyUI(bool isOn);
  // The survivor standing at a check, shown on the tablet (none: empty).
  void SetSurvivor(KT_Survivor* survivor);
  KT_Survivor* Survivor() const;
  // The multitool measured the survivor for the first time.
  void UpdateSurvivor();
  // Highlights the guide's button of a sign without touching the marks.
  void SelectButton(SymptomType symptomType, int index);

  bool ButtonInteractable(int index) const;
  bool autoSupplyShownOn() const { return m_AutoSupplyUIOn; }

 private:
  GameListeners m_Listeners;
  // Tab 4 is locked from the start; the others open until a new game locks them.
  std::array<bool, TabCount> m_Interactable{true, true, true, true, false};
  bool m_AutoSupplyUIOn = false;
  bool m_Open = false;
  bg::Ref<KT_Survivor> m_Survivor;
  bg::Ref<KT_UIButton> m_CurrentBtn;
  std::array<bg::Ref<KT_TabletPartPanel>, TabCount> m_TabletPartPanels{};
};

}  // namespace KT
