#pragma once
// The money report at the end of a day. For now it only shows and hides, pausing the ambient
// sounds while it is up; its rows and the Continue button come with the day-end panels.
#include "platform/scene/singleton.h"

namespace KT {

class KT_DailyReportPanel : public bg::Singleton<KT_DailyReportPanel> {
 public:
  void SetActive(bool isActive);
  bool isShown() const { return m_Shown; }

 private:
  bool m_Shown = false;
};

}  // namespace KT
