#pragma once
// Lines up the active children one after the other (top to bottom, or left to right) with padding
// and spacing, each keeping its own size on the stacking axis; optionally grows to fit them, which
// is what a scroll list's content wants.
#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/ui/layout_hook.h"

namespace bg {

class StackLayout : public Component, public LayoutHook {
 public:
  bool horizontal = false;
  float spacing = 12;
  glm::vec4 padding{16, 16, 16, 16};  // left, top, right, bottom
  bool stretchAcross = true;         // children fill the other axis
  bool fitContent = true;            // the element's size on the stacking axis follows the children

  void Awake() override;
  void VisitFields(FieldVisitor& v) override;
  void ArrangeChildren(RectTransform& self) override;
};

}  // namespace bg
