/*
 * Exposes the slot's two grid coordinates as fields and registers the component by name.
 */
#include "base/KT_PlaceObjectSlot.h"

#include "platform/scene/fields.h"
#include "platform/scene/registry.h"

namespace KT {

void KT_PlaceObjectSlot::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_SlotX", m_SlotX);
  v.Field("m_SlotY", m_SlotY);
}

BG_REGISTER_COMPONENT(KT_PlaceObjectSlot);

}  // namespace KT
