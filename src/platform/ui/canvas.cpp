/*
 * Keeps the list of enabled canvases and works out the scale from canvas units to pixels. Canvases
 * join the list on enabling and leave it on disabling, so it holds no disabled one.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/ui/rect_transform.h"

namespace bg {

namespace {
std::vector<Canvas*>& Enabled() {
  static std::vector<Canvas*> all;
  return all;
}
}  // namespace

void Canvas::Awake() { RectOf(this); }

void Canvas::OnEnable() { Enabled().push_back(this); }

void Canvas::OnDisable() { Enabled().erase(std::remove(Enabled().begin(), Enabled().end(), this), Enabled().end()); }

const std::vector<Canvas*>& Canvas::enabledCanvases() { return Enabled(); }

void Canvas::VisitFields(FieldVisitor& v) {
  v.Field("referenceResolution", referenceResolution);
  v.Field("matchWidthOrHeight", matchWidthOrHeight);
  v.Field("sortOrder", sortOrder);
}

float Canvas::ScaleFor(glm::vec2 screen) const {
  const glm::vec2 ref = glm::max(referenceResolution, glm::vec2(1));
  const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Blend in log space so halving one side and doubling the other cancels out.
  const float lw = std::log2(std::max(screen.x, 1.0f) / ref.x), lh = std::log2(std::max(screen.y, 1.0f) / ref.y);
  // With a reference of 1920x1080 and a blend of 0.5, a 3840x1080 screen gives lw 1 and lh 0, so
  // the scale is 2^0.5, about 1.41.
  return std::exp2(lw + (lh - lw) * m);
}

BG_REGISTER_COMPONENT(Canvas);

}  // namespace bg
