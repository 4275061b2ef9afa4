/*
 * Shared placement and building helpers for HUD elements. PlaceHud looks an element up by name in
 * the content's layout and positions it, and HudPlate and HudLabel create the child objects that
 * panels then fill or place.
 */
#include "ui/KT_HudLayout.h"

#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/ui_image.h"

namespace KT {

void KT_HudPlace::VisitFields(bg::FieldVisitor& v) {
  v.Field("name", name);
  v.Field("anchor", anchor);
  v.Field("position", position);
  v.Field("size", size);
}

// The name sought is fallback.name, and the loop runs on after a match, so of two entries with the
// same name the later one wins. The anchor is passed again as the pivot.
void PlaceHud(bg::RectTransform* rect, const std::vector<KT_HudPlace>& layout, const KT_HudPlace& fallback) {
  const KT_HudPlace* place = &fallback;
  for (const KT_HudPlace& p : layout)
    if (p.name == fallback.name) place = &p;
  rect->Place(place->anchor, place->size, place->position, place->anchor);
}

bg::UiImage* HudPlate(bg::Transform* parent, const std::string& name, glm::vec4 color, float radius) {
  auto* img = bg::GameObject::Create(name, parent)->AddComponent<bg::UiImage>();
  img->color = color;
  img->cornerRadius = radius;
  return img;
}

bg::Label* HudLabel(bg::Transform* parent, const std::string& name, float fontSize, glm::vec4 color) {
  auto* label = bg::GameObject::Create(name, parent)->AddComponent<bg::Label>();
  label->settings.fontSize = fontSize;
  label->settings.align = bg::TextAlign::MiddleCenter;
  label->color = color;
  label->shadow = true;
  bg::RectOf(label)->Stretch();
  return label;
}

}  // namespace KT
