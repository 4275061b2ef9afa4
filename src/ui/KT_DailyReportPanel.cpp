#include "ui/KT_DailyReportPanel.h"

#include "core/GameManager.h"
#include "platform/scene/registry.h"

namespace KT {

void KT_DailyReportPanel::Awake() {
  Singleton::Awake();
  m_Listeners.Listen(GameEvents::Get().DayEnded, [this] { SetActive(true); });
}

void KT_DailyReportPanel::SetActive(bool isActive) {
  m_Shown = isActive;
  if (GameManager* game = GameManager::Instance()) game->SetPlayBgSound(!isActive);
}

BG_REGISTER_COMPONENT(KT_DailyReportPanel);

}  // namespace KT
