/*
 * Makes the sky, ambient light and fog settings visitable by name and enters each enabled
 * component in RenderRegistry, where Active finds it.
 */
#include "platform/render/render_settings.h"

#include "platform/render/render_registry.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"

namespace bg {
BG_ENUM_NAMES(FogMode, "Off", "Linear", "Exponential");
BG_REGISTER_COMPONENT(RenderSettings);

void RenderSettings::VisitFields(FieldVisitor& v) {
  v.Field("skyTop", skyTop);
  v.Field("skyHorizon", skyHorizon);
  v.Field("skyBottom", skyBottom);
  v.Field("sunSize", sunSize);
  v.Field("ambientSky", ambientSky);
  v.Field("ambientEquator", ambientEquator);
  v.Field("ambientGround", ambientGround);
  v.Field("ambientIntensity", ambientIntensity);
  v.Field("fog", fog);
  v.Field("fogColor", fogColor);
  v.Field("fogDensity", fogDensity);
  v.Field("fogStart", fogStart);
  v.Field("fogEnd", fogEnd);
}

// Returns the settings that have been enabled longest, or shared defaults when none are. Don't
// keep the reference across frames: it may point at a component that is later disabled or
// destroyed.
const RenderSettings& RenderSettings::Active() {
  static const RenderSettings defaults;
  return RenderRegistry::settings.empty() ? defaults : *RenderRegistry::settings.front();
}

void RenderSettings::OnEnable() { RenderRegistry::Add(RenderRegistry::settings, this); }
void RenderSettings::OnDisable() { RenderRegistry::Remove(RenderRegistry::settings, this); }

}  // namespace bg
