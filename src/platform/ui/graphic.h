#pragma once
// Anything the UI draws in an element's rectangle (images, labels). It can be the target of touches.
#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/time/tween.h"
#include "platform/ui/render/draw_list.h"

namespace bg {

class RectTransform;

struct UiDrawContext {
  UiShapeFrame frame;   // the element's rectangle and its matrix to pixels
  float alpha = 1;      // from the visibility groups above
};

class Graphic : public Component {
 public:
  void Awake() override;

  glm::vec4 color{1};
  bool raycastTarget = true;
  // Set by buttons and other selectables to show pressed or disabled; multiplies color.
  glm::vec4 tint{1};

  void SetColor(glm::vec4 c) { color = c; }
  void SetAlpha(float a) { color.a = a; }
  // Fades the colour's alpha.
  Tween FadeTo(float alpha, float seconds);
  RectTransform* rectTransform() const;
  void VisitFields(FieldVisitor& v) override;

  // Appends this graphic's shapes. Called in draw order, only when it would be visible.
  virtual void Draw(UiDrawList& list, const UiDrawContext& ctx) = 0;

 protected:
  Tween m_fade;
  glm::vec4 FinalColor(glm::vec4 base, const UiDrawContext& ctx) const {
    glm::vec4 c = base * tint;
    c.a *= ctx.alpha;
    return c;
  }
};

// The atlas texture coordinates of its solid corner (plain shapes sample it).
glm::vec2 SolidUv();

}  // namespace bg
