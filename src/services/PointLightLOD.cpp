/*
 * Applies one scale per quality level to a point light's range. Awake subscribes to level changes
 * and Start applies the current level, both through Apply. OnDestroy gives the token back, because
 * the subscribed callback holds this component's address.
 */
#include "services/PointLightLOD.h"

#include "platform/render/light.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "services/AutoQualitySettingsManager.h"

namespace KT {

void PointLightLOD::VisitFields(bg::FieldVisitor& v) {
  v.Field("_light", _light);
  v.Field("m_RangeScale", m_RangeScale);
}

void PointLightLOD::Awake() {
  m_Token = AutoQualitySettingsManager::LevelChanged().Subscribe([this](int level) { Apply(level); });
}

void PointLightLOD::Start() { Apply(AutoQualitySettingsManager::QualityLevel()); }

void PointLightLOD::OnDestroy() { AutoQualitySettingsManager::LevelChanged().Unsubscribe(m_Token); }

float PointLightLOD::ScaleAt(int level) const {
  if (level < 0 || level >= static_cast<int>(m_RangeScale.size())) return 1.0f;
  // A negative scale counts as 0, so Apply switches the light off for it too.
  return m_RangeScale[level] > 0 ? m_RangeScale[level] : 0.0f;
}

bg::Light* PointLightLOD::TheLight() {
  if (!_light) _light = gameObject()->GetComponent<bg::Light>();
  bg::Light* light = _light.get();
  // Remembered once, while still negative, so scales do not pile up: a range of 10 becomes 5 at
  // scale 0.5 and 10 again at scale 1.
  if (light && m_FullRange < 0) m_FullRange = light->range;
  return light;
}

void PointLightLOD::Apply(int level) {
  bg::Light* light = TheLight();
  if (!light || light->destroyRequested()) return;
  const float scale = ScaleAt(level);
  light->SetEnabled(scale > 0);
  if (scale > 0) light->range = m_FullRange * scale;
}

BG_REGISTER_COMPONENT(PointLightLOD);

}  // namespace KT
