#include "ui/KT_TargetIcon.h"

#include "platform/scene/registry.h"

namespace KT {

void KT_TargetIcon::SetTarget(bg::Transform* target) {
  SetShowIcon(true);
  m_TargetTrans = target;
}

BG_REGISTER_COMPONENT(KT_TargetIcon);

}  // namespace KT
