/*
 * Exposes the scar kind to field visitors and registers the component with the scene system.
 */
#include "survivors/KT_CheckScarType.h"

#include "platform/scene/fields.h"
#include "platform/scene/registry.h"

namespace KT {

void KT_CheckScarType::VisitFields(bg::FieldVisitor& v) { v.Field("m_ScarType", m_ScarType); }

BG_REGISTER_COMPONENT(KT_CheckScarType);

}  // namespace KT
