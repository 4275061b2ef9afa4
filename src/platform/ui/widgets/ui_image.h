#pragma once
// A coloured or textured rectangle: plain, rounded (drawn procedurally, with an optional outline),
// nine-sliced from a texture, or partly filled (horizontal, vertical or radial) for bars and timers.
#include <memory>

#include "platform/time/tween.h"
#include "platform/scene/fields.h"
#include "platform/ui/graphic.h"

namespace bg {

class UiTexture;

class UiImage : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  Type type = Type::Simple;
  std::shared_ptr<UiTexture> texture;   // none: a solid colour
  glm::vec4 uvRect{0, 0, 1, 1};         // sprite region: x, y from the top-left, width, height (0..1)
  glm::vec4 border{0};                  // nine-slice borders in texture pixels: left, bottom, right, top
  float borderScale = 1;                // canvas units per texture pixel of the border
  bool preserveAspect = false;

  float cornerRadius = 0;               // canvas units; rounded corners need no texture
  float outlineWidth = 0;               // canvas units; drawn in outlineColor over the fill
  glm::vec4 outlineColor{1, 1, 1, 0.25f};

  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;     // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 top, 1 right, 2 bottom, 3 left
  bool fillClockwise = true;

  float fillAmount() const { return m_fillAmount; }
  void SetFillAmount(float f);
  Tween FillTo(float target, float seconds);

  void Draw(UiDrawList& list, const UiDrawContext& ctx) override;
  void VisitFields(FieldVisitor& v) override;

 private:
  void DrawSliced(UiDrawList& list, const UiDrawContext& ctx, glm::vec4 c);
  void DrawRadial(UiDrawList& list, const UiDrawContext& ctx, glm::vec4 c, float radius);
  glm::vec2 UvAt(glm::vec2 fraction) const;
  float m_fillAmount = 1;
  Tween m_fill;
};

BG_ENUM_NAMES(UiImage::Type, "Simple", "Sliced", "Filled");
BG_ENUM_NAMES(UiImage::FillMethod, "Horizontal", "Vertical", "Radial360");

}  // namespace bg
