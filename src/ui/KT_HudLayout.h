#pragma once
// Where each HUD element sits, as the scene's content gives it: a named anchor point on the screen,
// the element's offset from it and its size (canvas units of the 1920x1080 reference). Elements the
// content does not name keep the place the code gives them.
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace bg {
class FieldVisitor;
class GameObject;
class Label;
class RectTransform;
class Transform;
class UiImage;
}  // namespace bg

namespace KT {

struct KT_HudPlace {
  std::string name;
  glm::vec2 anchor{0.5f};    // 0..1 across the parent; also the element's pivot
  glm::vec2 position{0};     // from the anchor
  glm::vec2 size{100, 100};
  void VisitFields(bg::FieldVisitor& v);
};

// The content's place for name, else fallback; applied to rect.
void PlaceHud(bg::RectTransform* rect, const std::vector<KT_HudPlace>& layout, const KT_HudPlace& fallback);

// Small builders the HUD panels share: a rounded plate and a label filling its parent.
bg::UiImage* HudPlate(bg::Transform* parent, const std::string& name, glm::vec4 color, float radius);
bg::Label* HudLabel(bg::Transform* parent, const std::string& name, float fontSize, glm::vec4 color);

}  // namespace KT
