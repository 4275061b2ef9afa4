/*
 * Supplies the tabs' shared look and element builders. Get returns one style object for the whole
 * program, and the tablet_ui helpers create boxes and labels or turn top-left positions and
 * margins into anchor settings. Builders leave placement to the caller, who runs the rect helpers
 * on the result.
 */
#include "ui/tablet/KT_TabletStyle.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/render/texture.h"
#include "platform/scene/gameobject.h"
#include "platform/ui/render/ui_texture.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/ui_image.h"

namespace KT {

glm::vec4 KT_TabletStyle::Category(SymptomType type) const {
  switch (type) {
    case SymptomType::NotInfector: return harmless;
    case SymptomType::PossibleInfector: return ambiguous;
    case SymptomType::DefiniteInfector: return infection;
  }
  // Reached only by a value outside the three categories.
  return ink;
}

KT_TabletStyle& KT_TabletStyle::Get() {
  static KT_TabletStyle style;
  return style;
}

namespace tablet_ui {

bg::UiImage* Box(bg::Transform* parent, const std::string& name, glm::vec4 color, float radius) {
  auto* img = bg::GameObject::Create(name, parent)->AddComponent<bg::UiImage>();
  img->color = color;
  img->cornerRadius = radius;
  img->raycastTarget = false;
  return img;
}

bg::Label* Text(bg::Transform* parent, const std::string& name, const std::string& text, float size,
                bg::TextAlign align, glm::vec4 color, bool bold, bool wrap) {
  auto* label = bg::GameObject::Create(name, parent)->AddComponent<bg::Label>();
  label->text = text;
  label->color = color;
  label->settings.fontSize = size;
  label->settings.bold = bold;
  label->settings.align = align;
  label->settings.wrap = wrap;
  label->settings.bestFit = true;
  // Sizes under 16 become their own minimum, so the minimum never exceeds the font size.
  label->settings.minSize = std::min(size, 16.0f);
  label->settings.overflow = bg::TextOverflow::Ellipsis;
  return label;
}

void PlaceTopLeft(bg::RectTransform* rect, glm::vec2 topLeft, glm::vec2 size) {
  rect->SetAnchors({0, 1}, {0, 1});
  rect->SetPivot({0, 1});
  rect->SetSizeDelta(size);
  // The anchor is the parent's top edge, so a y of 368 downwards becomes -368.
  rect->SetAnchoredPosition({topLeft.x, -topLeft.y});
}

void Inset(bg::RectTransform* rect, float left, float top, float right, float bottom) {
  rect->SetAnchors({0, 0}, {1, 1});
  rect->SetPivot({0.5f, 0.5f});
  rect->SetSizeDelta({-(left + right), -(top + bottom)});
  // Uneven margins shift the centre by half their difference: left 60 and right 12 narrow the
  // child by 72 and move it 24 to the right.
  rect->SetAnchoredPosition({(left - right) / 2, (bottom - top) / 2});
}

std::shared_ptr<bg::UiTexture> PhotoTexture(const std::shared_ptr<bg::Texture>& photo) {
  // Needs four bytes per pixel; a missing, empty or short photo gives null instead of reading past
  // its buffer.
  if (!photo || photo->width <= 0 || photo->height <= 0 ||
      photo->pixels.size() < static_cast<size_t>(photo->width) * photo->height * 4)
    return nullptr;
  // The photo keeps its bottom row first; UI pictures want the top row first.
  const size_t row = static_cast<size_t>(photo->width) * 4;
  std::vector<uint8_t> flipped(photo->pixels.size());
  // Row y takes source row height - 1 - y: with three rows, row 0 copies row 2.
  for (int y = 0; y < photo->height; ++y)
    std::copy_n(photo->pixels.data() + (photo->height - 1 - y) * row, row, flipped.data() + y * row);
  return bg::UiTexture::FromPixels(photo->width, photo->height, flipped.data());
}

}  // namespace tablet_ui

}  // namespace KT
