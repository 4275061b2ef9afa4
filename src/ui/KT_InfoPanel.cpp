#include "ui/KT_InfoPanel.h"

#include "platform/scene/registry.h"

namespace KT {

void KT_InfoPanel::ShowTablet() { m_TabletShown = true; }

void KT_InfoPanel::HideTablet() { m_TabletShown = false; }

BG_REGISTER_COMPONENT(KT_InfoPanel);

}  // namespace KT
