/*
 * Turns the lighting values stored in the scene into two live components on the same object: a
 * directional light for the sun and the render settings for sky, ambient light and fog.
 */
#include "world/KT_DayLighting.h"

#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"

namespace KT {

void KT_DayLighting::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_SunColor", m_SunColor);
  v.Field("m_SunIntensity", m_SunIntensity);
  v.Field("m_SunShadows", m_SunShadows);
  v.Field("m_ShadowStrength", m_ShadowStrength);
  v.Field("m_SkyTop", m_SkyTop);
  v.Field("m_SkyHorizon", m_SkyHorizon);
  v.Field("m_SkyBottom", m_SkyBottom);
  v.Field("m_SunSize", m_SunSize);
  v.Field("m_AmbientSky", m_AmbientSky);
  v.Field("m_AmbientEquator", m_AmbientEquator);
  v.Field("m_AmbientGround", m_AmbientGround);
  v.Field("m_AmbientIntensity", m_AmbientIntensity);
  v.Field("m_FogColor", m_FogColor);
  v.Field("m_FogDensity", m_FogDensity);
}

// The values are copied once, here. Changing a field afterwards does not reach the light or the
// settings; write to those components instead.
void KT_DayLighting::Awake() {
  auto* sun = gameObject()->AddComponent<bg::Light>();
  sun->type = bg::LightType::Directional;
  sun->color = m_SunColor;
  sun->intensity = m_SunIntensity;
  sun->shadows = m_SunShadows;
  sun->shadowStrength = m_ShadowStrength;

  auto* rs = gameObject()->AddComponent<bg::RenderSettings>();
  rs->skyTop = m_SkyTop;
  rs->skyHorizon = m_SkyHorizon;
  rs->skyBottom = m_SkyBottom;
  rs->sunSize = m_SunSize;
  rs->ambientSky = m_AmbientSky;
  rs->ambientEquator = m_AmbientEquator;
  rs->ambientGround = m_AmbientGround;
  rs->ambientIntensity = m_AmbientIntensity;
  // The fog mode is fixed in code, so a scene can tune just the colour and density of the haze.
  rs->fog = bg::FogMode::Exponential;
  rs->fogColor = m_FogColor;
  rs->fogDensity = m_FogDensity;
}

BG_REGISTER_COMPONENT(KT_DayLighting);

}  // namespace KT
