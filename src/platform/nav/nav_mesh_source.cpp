/*
 * Registers the NavMeshSource component and exposes its single field to field visitors.
 */
#include "platform/nav/nav_mesh_source.h"

#include "platform/scene/fields.h"
#include "platform/scene/registry.h"

namespace bg {

BG_REGISTER_COMPONENT(NavMeshSource);

void NavMeshSource::VisitFields(FieldVisitor& v) { v.Field("include", include); }

}  // namespace bg
