#pragma once
// A clipped viewport over a larger content element that the finger drags, with inertia after a
// flick and a soft spring back at the ends. Vertical, horizontal or both.
#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/layout_hook.h"
#include "platform/ui/pointer.h"

namespace bg {

class RectTransform;

class ScrollList : public Component, public PointerTarget, public LayoutHook {
 public:
  Ref<RectTransform> content;
  bool vertical = true, horizontal = false;
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the speed left after one second
  float elasticity = 0.1f;          // seconds to settle back inside the ends
  bool clipping = true;
  float wheelStep = 90;             // canvas units per wheel notch

  // 0 at the top (or left), 1 at the bottom (or right).
  glm::vec2 normalizedPosition() const;
  void SetNormalizedPosition(glm::vec2 p);
  glm::vec2 velocity() const { return m_velocity; }
  void StopMovement() { m_velocity = glm::vec2(0); }

  void Awake() override;
  void VisitFields(FieldVisitor& v) override;
  void LateUpdate() override;
  bool HandlesDrag() const override { return true; }
  void OnPointerDown(const PointerEventData&) override { StopMovement(); }
  void OnBeginDrag(const PointerEventData&) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData&) override;
  bool OnScroll(glm::vec2 notches) override;
  bool ClipsChildren() const override { return clipping; }

 private:
  // How far content is outside its allowed range (0 when inside), in content-parent units.
  glm::vec2 Overshoot(glm::vec2 position) const;
  glm::vec2 Range() const;  // how far content can move on each axis
  glm::vec2 m_velocity{0};
  glm::vec2 m_springVelocity{0};
  bool m_dragging = false;
  glm::vec2 m_dragStartContent{0}, m_dragTotal{0};
};

}  // namespace bg
