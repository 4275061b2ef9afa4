#include "ui/KT_InfoPanel.h"

#include "platform/scene/registry.h"

namespace KT {

void KT_InfoPanel::Awake() {
  Singleton::Awake();
  GameEvents& events = GameEvents::Get();
  m_Listeners.Listen(events.HudShown, [this](bool shown) { SetActive(shown); });
  m_Listeners.Listen(events.TabletButtonShown, [this](bool shown) {
    if (shown)
      ShowTablet();
    else
      HideTablet();
  });
}

void KT_InfoPanel::ShowTablet() { m_TabletShown = true; }

void KT_InfoPanel::HideTablet() { m_TabletShown = false; }

BG_REGISTER_COMPONENT(KT_InfoPanel);

}  // namespace KT
