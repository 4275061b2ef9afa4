/*
 * Holds the placement settings of a UI element and answers questions about where the last layout
 * put it. Setters and tweens change only the settings or the Transform; the rectangle, matrices
 * and stamp read here are written by the layout, so a change shows in them after the next pass.
 * Rotation and scale have no fields of their own and go straight to the Transform.
 */
#include "platform/ui/rect_transform.h"

#include "platform/scene/gameobject.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/ui/ui.h"

namespace bg {

void RectTransform::VisitFields(FieldVisitor& v) {
  v.Field("anchorMin", m_anchorMin);
  v.Field("anchorMax", m_anchorMax);
  v.Field("pivot", m_pivot);
  v.Field("sizeDelta", m_sizeDelta);
  v.Field("anchoredPosition", m_anchoredPosition);
}

float RectTransform::rotation() const { return transform()->localEulerAngles().z; }

void RectTransform::SetRotation(float degrees) { transform()->SetLocalEulerAngles({0, 0, degrees}); }

glm::vec2 RectTransform::scale() const {
  const glm::vec3 s = transform()->localScale();
  return {s.x, s.y};
}

void RectTransform::SetScale(glm::vec2 s) { transform()->SetLocalScale({s.x, s.y, 1}); }

void RectTransform::Stretch(float inset) {
  m_anchorMin = glm::vec2(0);
  m_anchorMax = glm::vec2(1);
  m_pivot = glm::vec2(0.5f);
  // The inset comes off both sides, hence twice: an inset of 10 in a parent 200 wide leaves 180.
  m_sizeDelta = glm::vec2(-2 * inset);
  m_anchoredPosition = glm::vec2(0);
}

void RectTransform::Place(glm::vec2 anchor, glm::vec2 size, glm::vec2 position, std::optional<glm::vec2> pivot) {
  m_anchorMin = m_anchorMax = anchor;
  // Without a pivot the anchor serves as one, so anchor {1, 1} puts the element's own top right
  // corner at the parent's.
  m_pivot = pivot.value_or(anchor);
  m_sizeDelta = size;
  m_anchoredPosition = position;
}

// The third coordinate is 1 so that the matrix's translation applies to the point.
glm::vec2 RectTransform::LocalToCanvas(glm::vec2 p) const { return glm::vec2(m_toCanvas * glm::vec3(p, 1)); }

glm::vec2 RectTransform::CanvasToLocal(glm::vec2 p) const { return glm::vec2(m_fromCanvas * glm::vec3(p, 1)); }

UiRect RectTransform::canvasBounds() const {
  // All four corners are needed because the element may be rotated: a 2 by 2 square turned by 45
  // degrees has a box about 2.83 wide.
  const glm::vec2 a = LocalToCanvas(m_rect.min), b = LocalToCanvas(m_rect.max());
  const glm::vec2 c = LocalToCanvas({m_rect.min.x, m_rect.max().y}), d = LocalToCanvas({m_rect.max().x, m_rect.min.y});
  const glm::vec2 lo = glm::min(glm::min(a, b), glm::min(c, d)), hi = glm::max(glm::max(a, b), glm::max(c, d));
  return {lo, hi - lo};
}

// Stamp 0 means no layout has reached this element yet; an older stamp means the latest one passed
// it by.
bool RectTransform::laidOut() const { return m_layoutStamp != 0 && m_layoutStamp == UI::layoutStamp(); }

RectTransform* RectTransform::parentRect() const {
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* r = t->gameObject()->GetComponent<RectTransform>()) return r;
  return nullptr;
}

namespace {
// One tween over a 2D value, t from 0 to 1.
Tween Lerp2(const Object* owner, Tween& slot, glm::vec2 from, glm::vec2 to, float seconds, std::function<void(glm::vec2)> set) {
  // The slot keeps the running tween, so a second call stops the first and goes on from the value
  // reached so far.
  slot.Kill();
  slot = Tweens::Float(owner, 0, 1, seconds, [=](float t) { set(from + (to - from) * t); });
  return slot;
}
}  // namespace

Tween RectTransform::MoveTo(glm::vec2 p, float s) {
  return Lerp2(this, m_move, m_anchoredPosition, p, s, [this](glm::vec2 v) { m_anchoredPosition = v; });
}
Tween RectTransform::SizeTo(glm::vec2 d, float s) {
  return Lerp2(this, m_size, m_sizeDelta, d, s, [this](glm::vec2 v) { m_sizeDelta = v; });
}
Tween RectTransform::ScaleTo(glm::vec2 k, float s) {
  return Lerp2(this, m_scale, scale(), k, s, [this](glm::vec2 v) { SetScale(v); });
}

RectTransform* RectOf(Component* c) {
  if (!c) return nullptr;
  if (auto* r = c->gameObject()->GetComponent<RectTransform>()) return r;
  return c->gameObject()->AddComponent<RectTransform>();
}

BG_REGISTER_COMPONENT(RectTransform);

}  // namespace bg
