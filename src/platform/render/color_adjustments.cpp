#include "platform/render/color_adjustments.h"

#include "platform/render/render_registry.h"
#include "platform/scene/registry.h"

namespace bg {
BG_REGISTER_COMPONENT(ColorAdjustments);

void ColorAdjustments::OnEnable() { RenderRegistry::Add(RenderRegistry::colorAdjustments, this); }
void ColorAdjustments::OnDisable() { RenderRegistry::Remove(RenderRegistry::colorAdjustments, this); }

}  // namespace bg
