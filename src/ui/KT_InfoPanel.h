#pragma once
// The corner panel with the tablet and settings buttons. For now it only keeps what is shown,
// following the game's events.
#include "core/GameEvents.h"
#include "platform/scene/singleton.h"

namespace KT {

class KT_InfoPanel : public bg::Singleton<KT_InfoPanel> {
 public:
  void Awake() override;
  void OnDestroy() override { m_Listeners.Clear(); }
  void SetActive(bool isActive) { m_Active = isActive; }
  // Shows the tablet button (the guide's ring around it comes with the tutorial panel).
  void ShowTablet();
  void HideTablet();

  bool isShown() const { return m_Active; }
  bool tabletButtonShown() const { return m_TabletShown; }

 private:
  GameListeners m_Listeners;
  bool m_Active = true;
  bool m_TabletShown = true;
};

}  // namespace KT
