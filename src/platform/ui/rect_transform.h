#pragma once
// The rectangle of a UI element, placed relative to its parent's rectangle: anchors (fractions of
// the parent), pivot, size delta and anchored position. Rotation and scale are the object's
// Transform (local Z angle and local X/Y scale), so transform tweens work on UI elements too.
// The UI lays every canvas out each frame and stores the result here.
#include <glm/glm.hpp>

#include <optional>

#include "platform/scene/component.h"
#include "platform/time/tween.h"

namespace bg {

class Canvas;

struct UiRect {
  glm::vec2 min{0}, size{0};
  glm::vec2 max() const { return min + size; }
  glm::vec2 center() const { return min + size * 0.5f; }
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
};

class RectTransform : public Component {
 public:
  const glm::vec2& anchorMin() const { return m_anchorMin; }
  const glm::vec2& anchorMax() const { return m_anchorMax; }
  const glm::vec2& pivot() const { return m_pivot; }
  const glm::vec2& sizeDelta() const { return m_sizeDelta; }
  const glm::vec2& anchoredPosition() const { return m_anchoredPosition; }
  void SetAnchorMin(glm::vec2 v) { m_anchorMin = v; }
  void SetAnchorMax(glm::vec2 v) { m_anchorMax = v; }
  void SetAnchors(glm::vec2 min, glm::vec2 max) { m_anchorMin = min; m_anchorMax = max; }
  void SetPivot(glm::vec2 v) { m_pivot = v; }
  void SetSizeDelta(glm::vec2 v) { m_sizeDelta = v; }
  void SetAnchoredPosition(glm::vec2 v) { m_anchoredPosition = v; }
  // Degrees about the screen normal, counter-clockwise.
  float rotation() const;
  void SetRotation(float degrees);
  glm::vec2 scale() const;
  void SetScale(glm::vec2 s);

  // Animated changes (game time); a new one on the same property replaces the running one.
  Tween MoveTo(glm::vec2 anchoredPosition, float seconds);
  Tween SizeTo(glm::vec2 sizeDelta, float seconds);
  Tween ScaleTo(glm::vec2 scale, float seconds);

  void VisitFields(FieldVisitor& v) override;

  // Handy set-ups: fill the parent (with an inset), or a fixed size at an anchor point.
  void Stretch(float inset = 0);
  void Place(glm::vec2 anchor, glm::vec2 size, glm::vec2 position = glm::vec2(0), std::optional<glm::vec2> pivot = {});

  // ---- results of the last layout ----
  // The rectangle in local coordinates (the pivot is the origin), like the parent sees its size.
  const UiRect& rect() const { return m_rect; }
  // Local coordinates -> canvas units, and back.
  const glm::mat3& localToCanvas() const { return m_toCanvas; }
  glm::vec2 LocalToCanvas(glm::vec2 p) const;
  glm::vec2 CanvasToLocal(glm::vec2 p) const;
  bool ContainsCanvasPoint(glm::vec2 p) const { return m_rect.Contains(CanvasToLocal(p)); }
  // The rectangle's bounding box in canvas units, and its centre.
  UiRect canvasBounds() const;
  glm::vec2 canvasCenter() const { return LocalToCanvas(m_rect.center()); }
  Canvas* canvas() const { return m_canvas; }
  // True when the last layout reached this element (it is active under a canvas).
  bool laidOut() const;

  // Effective state from the visibility groups above (and on) this element, as of the last layout.
  float effectiveAlpha() const { return m_alpha; }
  bool blocksRaycasts() const { return m_blocks; }
  bool interactable() const { return m_interactable; }
  const std::optional<UiRect>& clip() const { return m_clip; }  // canvas units, from scroll lists

  // The nearest RectTransform above this one (null at the canvas).
  RectTransform* parentRect() const;
  int drawIndex() const { return m_drawIndex; }

 private:
  friend class UI;
  friend struct UiLayoutWriter;
  glm::vec2 m_anchorMin{0.5f}, m_anchorMax{0.5f}, m_pivot{0.5f};
  glm::vec2 m_sizeDelta{100, 100}, m_anchoredPosition{0};

  UiRect m_rect;
  glm::mat3 m_toCanvas{1}, m_fromCanvas{1};
  Canvas* m_canvas = nullptr;
  uint64_t m_layoutStamp = 0;
  int m_drawIndex = 0;  // place in the draw order of the last layout (higher is on top)
  float m_alpha = 1;
  bool m_blocks = true, m_interactable = true;
  std::optional<UiRect> m_clip;
  Tween m_move, m_size, m_scale;
};

// The element's RectTransform, added when it has none.
RectTransform* RectOf(Component* c);

}  // namespace bg
