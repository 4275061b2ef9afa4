#pragma once
// Rich text in the element's rectangle (colour, bold and size tags; see rich_text.h).
#include <string>

#include "platform/scene/fields.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text/text_layout.h"

namespace bg {

class Label : public Graphic {
 public:
  Label() { raycastTarget = false; }  // text over the game view should not eat touches

  std::string text;
  TextSettings settings;  // font size, bold, alignment, wrap, overflow, best fit (colour is `color`)
  bool shadow = false;    // a soft drop shadow keeps HUD text readable over the world
  glm::vec4 shadowColor{0, 0, 0, 0.6f};
  glm::vec2 shadowOffset{2, -2};

  void SetText(std::string t) { text = std::move(t); }
  // The laid-out glyphs for the current rectangle (laid out again when anything changed).
  const TextLayout& layout();
  // The size the text wants: width of the longest line (wrapped at maxWidth when above 0), height.
  glm::vec2 PreferredSize(float maxWidth = 0);

  void Draw(UiDrawList& list, const UiDrawContext& ctx) override;
  void VisitFields(FieldVisitor& v) override;

 private:
  TextLayout m_layout;
  std::string m_key;  // what m_layout was made from
};

BG_ENUM_NAMES(TextAlign, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
              "LowerLeft", "LowerCenter", "LowerRight");
BG_ENUM_NAMES(TextOverflow, "Overflow", "Truncate", "Ellipsis");

}  // namespace bg
