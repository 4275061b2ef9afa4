#include "survivors/KT_Survivor.h"

#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "ui/KT_TargetIcon.h"
#include "ui/KT_TargetIconPanel.h"

namespace KT {

void KT_Survivor::VisitFields(bg::FieldVisitor& v) { v.Field("m_TopHint", m_TopHint); }

void KT_Survivor::ShowTopHint() {
  if (KT_TargetIconPanel* panel = KT_TargetIconPanel::Instance())
    m_TargetIcon = panel->GetTargetIcon(m_TopHint ? m_TopHint.get() : transform());
}

BG_REGISTER_COMPONENT(KT_Survivor);

}  // namespace KT
