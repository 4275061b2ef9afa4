/*
 * Exposes the colour adjustment's settings to field visitors, and keeps the component in the
 * render registry's list from OnEnable until OnDisable, so a disabled one is no longer found
 * there.
 */
#include "platform/render/color_adjustments.h"

#include "platform/render/render_registry.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"

namespace bg {
BG_REGISTER_COMPONENT(ColorAdjustments);

void ColorAdjustments::VisitFields(FieldVisitor& v) {
  v.Field("saturation", saturation);
  v.Field("contrast", contrast);
  v.Field("postExposure", postExposure);
  v.Field("colorFilter", colorFilter);
  v.Field("area", area);
}

void ColorAdjustments::OnEnable() { RenderRegistry::Add(RenderRegistry::colorAdjustments, this); }
void ColorAdjustments::OnDisable() { RenderRegistry::Remove(RenderRegistry::colorAdjustments, this); }

}  // namespace bg
