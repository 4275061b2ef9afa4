/*
 * Exposes a light's settings to field visitors and keeps RenderRegistry::lights in step with which
 * lights are enabled.
 */
#include "platform/render/light.h"

#include "platform/render/render_registry.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"

namespace bg {
BG_ENUM_NAMES(LightType, "Directional", "Spot", "Point");
BG_REGISTER_COMPONENT(Light);

void Light::VisitFields(FieldVisitor& v) {
  v.Field("lightType", type);  // "type" names the component in scene files
  v.Field("color", color);
  v.Field("intensity", intensity);
  v.Field("range", range);
  v.Field("spotAngle", spotAngle);
  v.Field("innerSpotAngle", innerSpotAngle);
  v.Field("shadows", shadows);
  v.Field("shadowStrength", shadowStrength);
  v.Field("shadowBias", shadowBias);
}

// The registry is handed this itself, so the light must stay alive and in place until OnDisable
// has taken it out again.
void Light::OnEnable() { RenderRegistry::Add(RenderRegistry::lights, this); }
void Light::OnDisable() { RenderRegistry::Remove(RenderRegistry::lights, this); }

}  // namespace bg
