/*
 * Sends the light's position, radius, colour and falloff to the reveal materials of the survivors
 * in the world. Update pushes only when the interval has passed and the source or radius has
 * changed; Start and OnDisable push radius 0 to hide the marks.
 */
#include "player/UVRevealController.h"

#include <cmath>

#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "survivors/KT_RevealLight.h"
#include "survivors/KT_Survivor.h"

namespace KT {

void UVRevealController::VisitFields(bg::FieldVisitor& v) {
  v.Field("lightSource", lightSource);
  v.Field("lightRadius", lightRadius);
  v.Field("lightFalloff", lightFalloff);
  v.Field("lightColor", lightColor);
  v.Field("updateInterval", updateInterval);
}

void UVRevealController::Start() { Push(0.0f); }

void UVRevealController::Update() {
  const bg::Transform* source = lightSource.get();
  if (!source) return;
  if (bg::Time::time - m_LastTime < updateInterval) return;
  const glm::vec3 d = source->position() - m_LastPos;
  // A change of colour or falloff alone does not trigger a push. After OnDisable the last radius
  // is 0, so re-enabling pushes again even if the source has not moved.
  if (glm::dot(d, d) < 1e-10f && std::fabs(lightRadius - m_LastRadius) <= 0.01f) return;
  Push(lightRadius);
}

// Out of violet light the marks hide again.
void UVRevealController::OnDisable() { Push(0.0f); }

void UVRevealController::Push(float radius) {
  const glm::vec3 pos = lightSource ? lightSource->position() : transform()->position();
  for (KT_Survivor* s : bg::World::Get().FindObjectsOfType<KT_Survivor>())
    KT_RevealLight::ApplyRevealLight(s->RevealMaterials(), pos, radius, lightColor, lightFalloff);
  m_LastPos = pos;
  m_LastRadius = radius;
  m_LastTime = bg::Time::time;
}

BG_REGISTER_COMPONENT(UVRevealController);

}  // namespace KT
