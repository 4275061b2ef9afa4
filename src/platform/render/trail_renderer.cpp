#include "platform/render/trail_renderer.h"

#include "platform/render/render_registry.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

namespace bg {
BG_REGISTER_COMPONENT(TrailRenderer);

void TrailRenderer::VisitFields(FieldVisitor& v) {
  v.Field("time", time);
  v.Field("startWidth", startWidth);
  v.Field("endWidth", endWidth);
  v.Field("startColor", startColor);
  v.Field("endColor", endColor);
  v.Field("minVertexDistance", minVertexDistance);
  v.Field("emitting", emitting);
  v.Field("additive", additive);
  v.Field("material", material);
}

float TrailRenderer::Age(const Point& p) const { return static_cast<float>(Time::time - p.time); }

void TrailRenderer::LateUpdate() {
  const double now = Time::time;
  while (!m_points.empty() && now - m_points.front().time > time) m_points.erase(m_points.begin());
  if (!emitting) return;
  const glm::vec3 here = transform()->position();
  // The head follows the object; a new point is laid down once it moved far enough.
  if (m_points.size() >= 2 && glm::distance(m_points[m_points.size() - 2].position, here) < minVertexDistance) {
    m_points.back() = {here, now};
    return;
  }
  m_points.push_back({here, now});
}

void TrailRenderer::OnEnable() {
  // A trail switched back on (a recycled bullet) never streaks from where it was last.
  m_points.clear();
  RenderRegistry::Add(RenderRegistry::trails, this);
}
void TrailRenderer::OnDisable() { RenderRegistry::Remove(RenderRegistry::trails, this); }

}  // namespace bg
