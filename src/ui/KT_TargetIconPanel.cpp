#include "ui/KT_TargetIconPanel.h"

#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "ui/KT_TargetIcon.h"

namespace KT {

KT_TargetIcon* KT_TargetIconPanel::GetTargetIcon(bg::Transform* target) {
  KT_TargetIcon* icon = nullptr;
  while (!icon && !m_TargetIcons.empty()) {
    icon = m_TargetIcons.front().get();
    m_TargetIcons.erase(m_TargetIcons.begin());
  }
  if (!icon) icon = bg::GameObject::Create("TargetIcon", transform())->AddComponent<KT_TargetIcon>();
  icon->SetTarget(target);
  return icon;
}

void KT_TargetIconPanel::RecycleTargetIcon(KT_TargetIcon* icon) {
  if (!icon) return;
  icon->SetShowIcon(false);
  m_TargetIcons.emplace_back(icon);
}

BG_REGISTER_COMPONENT(KT_TargetIconPanel);

}  // namespace KT
