/*
 * Stacks child rectangles by rewriting their anchors, pivots and positions, with cursor holding
 * the distance used so far from the starting edge. Children follow transform order, and those that
 * are inactive, being destroyed or without a RectTransform take no space. The final cursor, end
 * padding included, is the length fitContent gives the element.
 */
#include "platform/ui/widgets/stack_layout.h"

#include "platform/scene/gameobject.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/ui/rect_transform.h"

namespace bg {

void StackLayout::Awake() { RectOf(this); }

void StackLayout::VisitFields(FieldVisitor& v) {
  v.Field("horizontal", horizontal);
  v.Field("spacing", spacing);
  v.Field("padding", padding);
  v.Field("stretchAcross", stretchAcross);
  v.Field("fitContent", fitContent);
}

void StackLayout::ArrangeChildren(RectTransform& self) {
  float cursor = horizontal ? padding.x : padding.y;
  const UiRect r = self.rect();
  int placed = 0;
  for (Transform* child : transform()->children()) {
    GameObject* go = child->gameObject();
    if (!go->activeSelf() || go->destroyRequested()) continue;
    RectTransform* rt = go->GetComponent<RectTransform>();
    if (!rt) continue;
    // Spacing goes between placed children, so skipped ones leave no gap.
    if (placed++ > 0) cursor += spacing;
    // Both anchors coincide on the stacking axis, so sizeDelta there is the child's real size and
    // can advance the cursor.
    glm::vec2 size = rt->sizeDelta();
    if (horizontal) {
      // Anchored to the left edge; across: the full height minus padding, or centred.
      if (stretchAcross) {
        rt->SetAnchors({0, 0}, {0, 1});
        rt->SetPivot({0, 0.5f});
        // On a stretched axis sizeDelta is relative to the parent, so padding of 16 on both sides
        // becomes -32. Uneven padding shifts the centre: 10 on top and 30 below move it up by 10.
        rt->SetSizeDelta({size.x, -(padding.y + padding.w)});
        rt->SetAnchoredPosition({cursor, (padding.w - padding.y) * 0.5f});
      } else {
        rt->SetAnchors({0, 0.5f}, {0, 0.5f});
        rt->SetPivot({0, 0.5f});
        rt->SetAnchoredPosition({cursor, 0});
      }
      cursor += size.x;
    } else {
      if (stretchAcross) {
        rt->SetAnchors({0, 1}, {1, 1});
        rt->SetPivot({0.5f, 1});
        rt->SetSizeDelta({-(padding.x + padding.z), size.y});
        // y points up while the stack grows down from the top edge, hence the minus sign.
        rt->SetAnchoredPosition({(padding.x - padding.z) * 0.5f, -cursor});
      } else {
        rt->SetAnchors({0.5f, 1}, {0.5f, 1});
        rt->SetPivot({0.5f, 1});
        rt->SetAnchoredPosition({0, -cursor});
      }
      cursor += size.y;
    }
  }
  cursor += horizontal ? padding.z : padding.w;
  if (!fitContent) return;
  // Growing changes this element's rectangle; the new size is used from the next layout on, and
  // for the children at once.
  glm::vec2 sd = self.sizeDelta();
  const int axis = horizontal ? 0 : 1;
  // Part of the size may come from the element's own anchors, and sizeDelta supplies just the
  // rest. If the size is 400 with a sizeDelta of 50, the anchors give 350, so children needing 356
  // set it to 6.
  const float anchoredSpan = r.size[axis] - sd[axis];
  sd[axis] = cursor - anchoredSpan;
  self.SetSizeDelta(sd);
}

BG_REGISTER_COMPONENT(StackLayout);

}  // namespace bg
