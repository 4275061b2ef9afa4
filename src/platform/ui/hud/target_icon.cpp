/*
 * Keeps an icon over a world point, or at the edge of the canvas when the point is out of view.
 * Each LateUpdate projects the point to viewport coordinates, turns those into an offset from the
 * canvas centre, and moves the rectangle there. The same placement decides whether the arrow shows
 * and where it points. Nothing moves until viewProjection is set.
 */
#include "platform/ui/hud/target_icon.h"

#include <cmath>

#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/visibility_group.h"

namespace bg {

glm::vec3 WorldToViewport(const glm::mat4& vp, glm::vec3 world) {
  const glm::vec4 clip = vp * glm::vec4(world, 1);
  // Keeps the division finite for a point level with the camera. The untouched clip.w is still
  // returned, as its sign tells front from behind.
  const float w = std::fabs(clip.w) > 1e-6f ? clip.w : 1e-6f;
  const glm::vec2 ndc = glm::vec2(clip) / w;
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, clip.w};
}

TargetIconPlacement PlaceTargetIcon(glm::vec3 v, float width, float height) {
  TargetIconPlacement out;
  // Behind the camera the projection mirrors the point; flip it back.
  const float s = v.z > 0 ? 1.0f : -1.0f;
  const glm::vec2 pos((v.x - 0.5f) * s, (v.y - 0.5f) * s);
  const float len = glm::length(pos);
  const glm::vec2 d = len > 0.00001f ? pos / len : glm::vec2(0);
  out.direction = d;
  const bool outX = pos.x > 0.5f || pos.x < -0.5f;
  const bool outY = pos.y > 0.5f || pos.y < -0.5f;
  if (!outX && !outY && v.z > 0) {
    out.onScreen = true;
    out.position = {pos.x * width, pos.y * height};
    return out;
  }
  // Picks the edge to stop at: true for left or right, false for top or bottom. A point behind the
  // camera can lie within both bounds, so the larger offset decides there too.
  bool side;
  if (outX && !outY) side = true;
  else if (outY && !outX) side = false;
  else side = std::fabs(pos.x) > std::fabs(pos.y);
  const float sx = pos.x > 0 ? 1.0f : -1.0f, sy = pos.y > 0 ? 1.0f : -1.0f;
  if (side) {
    // The slope places the icon along the edge. For v = (1.5, 0.75, 5) in a 1000 x 800 area, the
    // offset is (1, 0.25), k is 0.25 and the result is (500, 100).
    const float k = std::fabs(d.x) > 1e-6f ? std::fabs(d.y / d.x) : 0.0f;
    out.position = {sx * 0.5f * width, sy * std::min(k, 1.0f) * 0.5f * height};
  } else {
    const float k = std::fabs(d.y) > 1e-6f ? std::fabs(d.x / d.y) : 0.0f;
    out.position = {sx * std::min(k, 1.0f) * 0.5f * width, sy * 0.5f * height};
  }
  return out;
}

void TargetIcon::VisitFields(FieldVisitor& v) {
  v.Field("target", target);
  v.Field("targetPosition", targetPosition);
  v.Field("targetOffset", targetOffset);
  v.Field("edgeMargin", edgeMargin);
  v.Field("arrow", arrow);
  v.Field("group", group);
}

void TargetIcon::Awake() {
  RectOf(this);
  if (!group) group = gameObject()->GetComponent<VisibilityGroup>();
  if (!group) group = gameObject()->AddComponent<VisibilityGroup>();
  // An icon never takes touches: the world below stays tappable.
  group->SetBlocksRaycasts(false);
  group->SetInteractable(false);
  group->SetAlpha(m_show ? 1.0f : 0.0f);
}

void TargetIcon::SetTarget(Transform* t) {
  target = t;
  SetShowIcon(true);
}

void TargetIcon::SetTarget(glm::vec3 p) {
  // LateUpdate prefers the transform, so it must be cleared for the fixed point to count.
  target.reset();
  targetPosition = p;
  SetShowIcon(true);
}

// May be called before Awake: with no group yet the choice stays in m_show, and Awake applies it.
void TargetIcon::SetShowIcon(bool show) {
  m_show = show;
  if (group) group->SetAlpha(show ? 1.0f : 0.0f);
}

void TargetIcon::LateUpdate() {
  if (!m_show) {
    if (group) group->SetAlpha(0);
    return;
  }
  RectTransform* rt = gameObject()->GetComponent<RectTransform>();
  if (!rt || !viewProjection) return;
  const glm::vec3 world = (target ? target->position() : targetPosition) + targetOffset;
  const Canvas* canvas = rt->canvas();
  const glm::vec2 size = canvas ? canvas->size() : glm::vec2(1920, 1080);
  // The margin comes off the full size, so each edge gets half: 100 on a 1920 width stops the icon
  // 910 from the centre.
  m_placement = PlaceTargetIcon(WorldToViewport(viewProjection(), world), size.x - edgeMargin, size.y - edgeMargin);
  rt->SetAnchoredPosition(m_placement.position);
  if (group) group->SetAlpha(1);
  // A direction of (1, 0) has angle 0, which becomes -90 degrees and turns the art to the right.
  if (RectTransform* a = arrow.get()) {
    a->gameObject()->SetActive(!m_placement.onScreen);
    // The arrow art points up; turn it to the target's direction.
    if (!m_placement.onScreen)
      a->SetRotation(glm::degrees(std::atan2(m_placement.direction.y, m_placement.direction.x)) - 90.0f);
  }
}

BG_REGISTER_COMPONENT(TargetIcon);

}  // namespace bg
