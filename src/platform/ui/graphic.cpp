/*
 * Gives drawable UI components a rectangle, stored fields, an alpha fade and the coordinate plain
 * shapes sample.
 */
#include "platform/ui/graphic.h"

#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text/font.h"

namespace bg {

void Graphic::Awake() { RectOf(this); }

void Graphic::VisitFields(FieldVisitor& v) {
  v.Field("color", color);
  v.Field("raycastTarget", raycastTarget);
}

Tween Graphic::FadeTo(float alpha, float seconds) {
  // Two running fades would both write color.a, so the earlier one ends before this starts from
  // the current alpha.
  m_fade.Kill();
  m_fade = Tweens::Float(this, color.a, alpha, seconds, [this](float v) { color.a = v; });
  return m_fade;
}

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

glm::vec2 SolidUv() {
  const GlyphAtlas& a = GlyphAtlas::Get();
  return {2.0f / a.width(), 2.0f / a.height()};
}

}  // namespace bg
