#pragma once
// The money report at the end of a day. For now it only shows when the day ends and hides, pausing
// the ambient sounds while it is up; its rows and the Continue button come with the day-end panels.
#include "core/GameEvents.h"
#include "platform/scene/singleton.h"

namespace KT {

class KT_DailyReportPanel : public bg::Singleton<KT_DailyReportPanel> {
 public:
  void Awake() override;
  void OnDestroy() override { m_Listeners.Clear(); }
  void SetActive(bool isActive);
  bool isShown() const { return m_Shown; }

 private:
  GameListeners m_Listeners;
  bool m_Shown = false;
};

}  // namespace KT
