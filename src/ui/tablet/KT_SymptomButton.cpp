#include "ui/tablet/KT_SymptomButton.h"

#include "platform/scene/fields.h"
#include "platform/scene/registry.h"

namespace KT {

void KT_SymptomButton::VisitFields(bg::FieldVisitor& v) {
  KT_UIButton::VisitFields(v);
  v.Field("m_Type", m_Type);
}

BG_REGISTER_COMPONENT(KT_SymptomButton);

}  // namespace KT
