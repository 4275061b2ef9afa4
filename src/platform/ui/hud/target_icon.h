#pragma once
// A marker that shows where a world position is: over it while it is on screen, pinned to the
// screen edge with an arrow turned towards it when it is off screen or behind the camera.
// It needs the camera's view-projection only, given as a function so it never depends on the
// renderer. The element should be anchored at the canvas centre.
#include <functional>
#include <optional>

#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace bg {

class RectTransform;
class Transform;
class VisibilityGroup;

struct TargetIconPlacement {
  glm::vec2 position{0};  // anchored position, canvas units from the centre
  bool onScreen = false;
  glm::vec2 direction{0}; // towards the target on screen (normalised, or 0)
};

// Viewport point (x, y in 0..1 across the screen, z the depth; negative behind) to the icon's
// place in a usable area of width x height canvas units.
TargetIconPlacement PlaceTargetIcon(glm::vec3 viewport, float width, float height);
// World point -> viewport point through a view-projection matrix (z is the view depth).
glm::vec3 WorldToViewport(const glm::mat4& viewProjection, glm::vec3 world);

class TargetIcon : public Component {
 public:
  std::function<glm::mat4()> viewProjection;  // the main camera's, asked every frame
  Ref<Transform> target;                      // followed when set...
  glm::vec3 targetPosition{0};                // ...else this fixed point
  glm::vec3 targetOffset{0, 0.3f, 0};         // a little above the object's origin
  float edgeMargin = 105;                     // canvas units kept free at the edges
  Ref<RectTransform> arrow;                   // shown only when pinned, pointing out
  Ref<VisibilityGroup> group;                 // the icon's own; added when missing

  void SetTarget(Transform* t);
  void SetTarget(glm::vec3 worldPoint);
  bool showIcon() const { return m_show; }
  void SetShowIcon(bool show);
  const TargetIconPlacement& placement() const { return m_placement; }

  void Awake() override;
  void VisitFields(FieldVisitor& v) override;
  void LateUpdate() override;

 private:
  bool m_show = false;
  TargetIconPlacement m_placement;
};

}  // namespace bg
