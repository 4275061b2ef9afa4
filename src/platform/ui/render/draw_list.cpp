/*
 * Turns shapes into a flat triangle list in screen pixels, with a batch for each run of vertices
 * that share a texture and a scissor. SetTexture and SetScissor only note the state; the next
 * shape drawn compares it with the last batch and opens a new one if it differs. Append order is
 * kept, so later shapes land on top.
 */
#include "platform/ui/render/draw_list.h"

#include <algorithm>
#include <cmath>

namespace bg {

// Red goes in the lowest byte and alpha in the highest: opaque red packs to 0xFF0000FF. Clamping
// first keeps a channel from spilling into its neighbour.
uint32_t PackColor(glm::vec4 c) {
  c = glm::clamp(c, glm::vec4(0), glm::vec4(1));
  return uint32_t(std::lround(c.r * 255)) | uint32_t(std::lround(c.g * 255)) << 8 |
         uint32_t(std::lround(c.b * 255)) << 16 | uint32_t(std::lround(c.a * 255)) << 24;
}

void UiDrawList::Clear() {
  m_vertices.clear();
  m_batches.clear();
  m_texture = nullptr;
  m_scissor.reset();
}

void UiDrawList::SetTexture(UiTexture* texture) { m_texture = texture; }
void UiDrawList::SetScissor(std::optional<glm::ivec4> scissor) { m_scissor = scissor; }

UiBatch& UiDrawList::Current() {
  // Only the last batch is considered, since joining an earlier one would change the draw order.
  if (m_batches.empty() || m_batches.back().texture != m_texture || m_batches.back().scissor != m_scissor)
    m_batches.push_back(UiBatch{m_texture, m_scissor, m_vertices.size(), 0});
  return m_batches.back();
}

UiVertex UiDrawList::Make(const UiShapeFrame& f, glm::vec2 local, glm::vec2 uv, uint32_t color, float radius,
                          float outline) const {
  UiVertex v;
  v.pos = glm::vec2(f.toScreen * glm::vec3(local, 1));
  v.uv = uv;
  v.color = color;
  const glm::vec2 center = f.rectMin + f.rectSize * 0.5f;
  v.local = (local - center) * f.pixelsPerUnit;
  v.half = glm::abs(f.rectSize) * 0.5f * f.pixelsPerUnit;
  // A radius past half the shorter side would break the corner shape: on a 200 by 40 pixel
  // rectangle, 30 is cut to 20.
  const float maxRadius = std::min(v.half.x, v.half.y);
  v.shape = {std::min(radius * f.pixelsPerUnit, maxRadius), outline * f.pixelsPerUnit};
  return v;
}

void UiDrawList::Quad(const UiShapeFrame& f, glm::vec2 a, glm::vec2 b, glm::vec2 uvA, glm::vec2 uvB, glm::vec4 color,
                      float radius, float outline) {
  // Tested before Current, so an invisible or empty quad opens no batch.
  if (color.a <= 0.001f || b.x <= a.x || b.y <= a.y) return;
  UiBatch& batch = Current();
  const uint32_t c = PackColor(color);
  const UiVertex v00 = Make(f, {a.x, a.y}, {uvA.x, uvA.y}, c, radius, outline);
  const UiVertex v10 = Make(f, {b.x, a.y}, {uvB.x, uvA.y}, c, radius, outline);
  const UiVertex v11 = Make(f, {b.x, b.y}, {uvB.x, uvB.y}, c, radius, outline);
  const UiVertex v01 = Make(f, {a.x, b.y}, {uvA.x, uvB.y}, c, radius, outline);
  // Two triangles that share the v00 to v11 diagonal; there is no index buffer, so those corners
  // are stored twice.
  m_vertices.insert(m_vertices.end(), {v00, v10, v11, v00, v11, v01});
  batch.count += 6;
}

void UiDrawList::Triangle(const UiShapeFrame& f, const glm::vec2 p[3], const glm::vec2 uv[3], glm::vec4 color,
                          float radius, float outline) {
  if (color.a <= 0.001f) return;
  UiBatch& batch = Current();
  const uint32_t c = PackColor(color);
  for (int i = 0; i < 3; ++i) m_vertices.push_back(Make(f, p[i], uv[i], c, radius, outline));
  batch.count += 3;
}

}  // namespace bg
