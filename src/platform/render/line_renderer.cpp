/*
 * Exposes a line's settings to field visitors, lists enabled lines in RenderRegistry::lines, and
 * turns stored points into world space on request.
 */
#include "platform/render/line_renderer.h"

#include "platform/render/render_registry.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"

namespace bg {
BG_REGISTER_COMPONENT(LineRenderer);

void LineRenderer::VisitFields(FieldVisitor& v) {
  v.Field("positions", positions);
  v.Field("useWorldSpace", useWorldSpace);
  v.Field("loop", loop);
  v.Field("startWidth", startWidth);
  v.Field("endWidth", endWidth);
  v.Field("startColor", startColor);
  v.Field("endColor", endColor);
  v.Field("material", material);
  v.Field("additive", additive);
}

// Returns a fresh vector, so the stored positions stay as they were. Local points pass through the
// transform one by one, so the result holds for the object's pose at the time of the call.
std::vector<glm::vec3> LineRenderer::WorldPositions() const {
  if (useWorldSpace) return positions;
  std::vector<glm::vec3> out;
  out.reserve(positions.size());
  for (const auto& p : positions) out.push_back(transform()->TransformPoint(p));
  return out;
}

void LineRenderer::OnEnable() { RenderRegistry::Add(RenderRegistry::lines, this); }
void LineRenderer::OnDisable() { RenderRegistry::Remove(RenderRegistry::lines, this); }

}  // namespace bg
