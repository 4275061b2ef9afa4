#include "platform/render/line_renderer.h"

#include "platform/render/render_registry.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"

namespace bg {
BG_REGISTER_COMPONENT(LineRenderer);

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
