#pragma once
// The hand-held tablet. For now only the tab locks and the auto-supply switch's echo; the tabs
// themselves come with the tablet's own work.
#include <array>

#include "platform/scene/singleton.h"

namespace KT {

class KT_Survivor;

class KT_TabletPanel : public bg::Singleton<KT_TabletPanel> {
 public:
  static constexpr int TabCount = 5;

  void SetButtonInteractable(int index, bool interactable);
  // A new game locks every tab but the symptom guide.
  void NewGame();
  void UpdateAutoSupplyUI(bool isOn);
  // The survivor standing at a check, shown on the tablet (none: empty).
  void SetSurvivor(KT_Survivor* survivor);
  KT_Survivor* Survivor() const;

  bool ButtonInteractable(int index) const;
  bool autoSupplyShownOn() const { return m_AutoSupplyUIOn; }

 private:
  // Tab 4 is locked from the start; the others open until a new game locks them.
  std::array<bool, TabCount> m_Interactable{true, true, true, true, false};
  bool m_AutoSupplyUIOn = false;
  bg::Ref<KT_Survivor> m_Survivor;
};

}  // namespace KT
