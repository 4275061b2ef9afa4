#pragma once
// Hands out target pointers and takes them back for reuse; pointers are never destroyed.
#include <vector>

#include "platform/scene/singleton.h"

namespace KT {

class KT_TargetIcon;

class KT_TargetIconPanel : public bg::Singleton<KT_TargetIconPanel> {
 public:
  KT_TargetIcon* GetTargetIcon(bg::Transform* target);
  void RecycleTargetIcon(KT_TargetIcon* icon);

  int idleCount() const { return static_cast<int>(m_TargetIcons.size()); }

 private:
  std::vector<bg::Ref<KT_TargetIcon>> m_TargetIcons;
};

}  // namespace KT
