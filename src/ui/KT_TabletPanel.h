#pragma once
// The hand-held tablet. For now only the tab locks, the auto-supply switch's echo and the survivor
// at the check, following the game's events; the tabs themselves come with the tablet's own work.
#include <array>

#include "core/GameEvents.h"
#include "platform/scene/singleton.h"

namespace KT {

class KT_Survivor;

class KT_TabletPanel : public bg::Singleton<KT_TabletPanel> {
 public:
  static constexpr int TabCount = 5;

  void Awake() override;
  void OnDestroy() override { m_Listeners.Clear(); }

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
  GameListeners m_Listeners;
  // Tab 4 is locked from the start; the others open until a new game locks them.
  std::array<bool, TabCount> m_Interactable{true, true, true, true, false};
  bool m_AutoSupplyUIOn = false;
  bg::Ref<KT_Survivor> m_Survivor;
};

}  // namespace KT
