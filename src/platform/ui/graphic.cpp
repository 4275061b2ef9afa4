#include "platform/ui/graphic.h"

#include "platform/scene/gameobject.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text/font.h"

namespace bg {

void Graphic::Awake() { RectOf(this); }

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

glm::vec2 SolidUv() {
  const GlyphAtlas& a = GlyphAtlas::Get();
  return {2.0f / a.width(), 2.0f / a.height()};
}

}  // namespace bg
