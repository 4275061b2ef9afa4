/*
 * Runs a pooled effect from a clock: each Update advances the elapsed time, scales the pieces to
 * match and, once the life is over, hands the object back to the pool. Enabling or arming restarts
 * the clock and poses at once, so the pieces begin at their opening scales and not at those left
 * from the last use.
 */
#include "defence/KT_TimedEffect.h"

#include <algorithm>

#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"
#include "services/PoolManager.h"

namespace KT {

BG_REGISTER_COMPONENT(KT_TimedEffect);

void KT_TimedEffect::ScaleStep::VisitFields(bg::FieldVisitor& v) {
  v.Field("Target", Target);
  v.Field("From", From);
  v.Field("To", To);
  v.Field("Start", Start);
  v.Field("End", End);
}

void KT_TimedEffect::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Steps", m_Steps);
  v.Field("m_Life", m_Life);
}

void KT_TimedEffect::OnEnable() {
  m_Elapsed = 0;
  Pose();
}

void KT_TimedEffect::Arm(float seconds, bool isImpact, ItemMaterail materail) {
  m_Life = seconds;
  m_IsImpact = isImpact;
  m_Materail = materail;
  m_Elapsed = 0;
  Pose();
}

void KT_TimedEffect::Pose() {
  for (const ScaleStep& s : m_Steps) {
    if (!s.Target) continue;
    // The floor avoids a division by zero when a step starts and ends at the same moment.
    const float span = std::max(s.End - s.Start, 1e-4f);
    // For a step from 1 to 3 seconds, an elapsed 1.5 gives t = 0.25; outside the span the clamp
    // holds From or To.
    const float t = std::clamp((m_Elapsed - s.Start) / span, 0.0f, 1.0f);
    const float k = s.From + (s.To - s.From) * t;
    s.Target->SetLocalScale(glm::vec3(k));
  }
}

void KT_TimedEffect::Update() {
  m_Elapsed += bg::Time::deltaTime;
  Pose();
  if (m_Elapsed < m_Life) return;
  PoolManager* pools = PoolManager::Instance();
  if (!pools) {
    bg::Destroy(gameObject());
    return;
  }
  if (m_IsImpact)
    pools->RecycleImpact(m_Materail, gameObject());
  else
    pools->RecycleEffect(gameObject());
}

}  // namespace KT
