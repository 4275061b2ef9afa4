/*
 * Each frame this turns the light object's pose into a focus point ahead of it and sends that
 * point, a radius, a colour and a falloff to every survivor's reveal materials. Start must run
 * before the first LateUpdate, because the sweep is measured from the position stored there. When
 * the light is missing, disabled or on an inactive object, the update still goes out with radius
 * 0, so the marks go dark instead of keeping the last values.
 */
#include "survivors/KT_RevealLight.h"

#include <cmath>

#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "survivors/KT_Survivor.h"

namespace KT {

void KT_RevealLight::ApplyRevealLight(const std::vector<std::shared_ptr<bg::Material>>& materials,
                                      const glm::vec3& position, float radius, const glm::vec4& color, float falloff) {
  for (const auto& m : materials) {
    if (!m) continue;
    m->SetVector("_LightPosition", glm::vec4(position, 0));
    m->SetFloat("_LightRadius", radius);
    m->SetColor("_LightColor", color);
    m->SetFloat("_LightFalloff", falloff);
  }
}

void KT_RevealLight::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_FocusDistance", m_FocusDistance);
  v.Field("m_Radius", m_Radius);
  v.Field("m_Falloff", m_Falloff);
  v.Field("m_SweepWidth", m_SweepWidth);
  v.Field("m_SweepSpeed", m_SweepSpeed);
}

void KT_RevealLight::Start() { m_Origin = transform()->position(); }

void KT_RevealLight::LateUpdate() {
  bg::Transform* t = transform();
  if (m_SweepWidth > 0) {
    const glm::vec3 right = t->rotation() * glm::vec3(1, 0, 0);
    // The offset is added to the stored origin, not to the current position, so the sweep can't
    // drift. A width of 4 swings 2 m to each side, and at speed 0.5 one full cycle takes about
    // 12.6 s.
    t->SetPosition(m_Origin + right * (0.5f * m_SweepWidth * std::sin(static_cast<float>(bg::Time::time) * m_SweepSpeed)));
  }
  const bg::Light* light = gameObject()->GetComponent<bg::Light>();
  glm::vec4 color = light ? light->color : glm::vec4(0.6f, 0.2f, 1.0f, 1.0f);
  color.a = 1.0f;
  const bool lit = light && light->enabled() && gameObject()->activeInHierarchy();
  float radius = m_Radius;
  // Half the cone angle gives the beam's radius at the focus: a 60 degree spot at 5 m reaches
  // tan(30°) * 5, about 2.9 m.
  if (radius <= 0 && light) radius = std::tan(glm::radians(light->spotAngle * 0.5f)) * m_FocusDistance;
  const glm::vec3 focus = t->position() + t->rotation() * glm::vec3(0, 0, m_FocusDistance);
  for (KT_Survivor* s : bg::World::Get().FindObjectsOfType<KT_Survivor>())
    ApplyRevealLight(s->RevealMaterials(), focus, lit ? radius : 0.0f, color, m_Falloff);
}

BG_REGISTER_COMPONENT(KT_RevealLight);

}  // namespace KT
