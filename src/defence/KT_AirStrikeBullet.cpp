/*
 * Turns one landed projectile into a timed row of strike markers. Flight and hit testing come from
 * KT_Bullet; Impact then stops the missile and fixes the row's start and direction, and Update
 * lays the markers from there. m_Placed carries the state between them: -1 in flight, then the
 * number of markers laid so far. The missile stays out of the pool until the row is complete.
 */
#include "defence/KT_AirStrikeBullet.h"

#include <glm/gtc/quaternion.hpp>

#include "defence/KT_AirStrikeTarget.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"
#include "services/PoolManager.h"

namespace KT {

BG_REGISTER_COMPONENT(KT_AirStrikeBullet);

void KT_AirStrikeBullet::VisitFields(bg::FieldVisitor& v) {
  KT_Bullet::VisitFields(v);
  v.Field("m_AirStrikeTarget", m_AirStrikeTarget);
  v.Field("m_SmokePre", m_SmokePre);
  v.Field("m_Count", m_Count);
}

void KT_AirStrikeBullet::OnTaken() { m_Placed = -1; }

void KT_AirStrikeBullet::Impact(const bg::RaycastHit& hit, const Ray& ray) {
  StopFlight();
  transform()->SetPosition(hit.point);
  PoolManager* pools = PoolManager::Instance();
  if (pools) {
    const glm::vec3 n = glm::length(hit.normal) > 1e-4f ? glm::normalize(hit.normal) : glm::vec3(0, 1, 0);
    const glm::vec3 up = std::abs(n.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    pools->GetEffect(m_SmokePre, hit.point, glm::quatLookAtLH(n, up));
  }
  glm::vec3 d(-ray.direction.x, 0, -ray.direction.z);
  // Straight down gives no way back: the strikes then run along the world's z axis.
  m_Dir = glm::length(d) > 1e-4f ? glm::normalize(d) : glm::vec3(0, 0, 1);
  m_Origin = hit.point + glm::vec3(0, 2, 0);
  m_Placed = 0;
  m_NextIn = 0;
}

void KT_AirStrikeBullet::Update() {
  if (m_Placed >= 0 && m_Placed < m_Count) {
    m_NextIn -= bg::Time::deltaTime;
    // A loop, so a long frame catches up: with m_NextIn at 0 and a frame of 0.5 s, it runs at
    // -0.5, -0.3 and -0.1, laying three markers, and stops at 0.1.
    while (m_NextIn <= 0 && m_Placed < m_Count) {
      PoolManager* pools = PoolManager::Instance();
      if (KT_AirStrikeTarget* marker = pools ? pools->GetAirStrikeTarget(m_AirStrikeTarget) : nullptr)
        marker->Init(m_Origin + m_Dir * 3.0f * static_cast<float>(m_Placed));
      ++m_Placed;
      m_NextIn += 0.2f;
      // The base Impact is not called, so this is what sends a landed missile back to its pool.
      if (m_Placed == m_Count) RecycleAfter(5.2f);
    }
  }
  KT_Bullet::Update();
}

}  // namespace KT
