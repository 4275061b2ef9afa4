#pragma once
// A projectile that bursts where it lands: the explosion effect, its sound, and the death of the
// zombies nearest the blast (at most m_MaxKillCount of them). Survivors are not harmed.
#include "defence/KT_Bullet.h"
#include "platform/scene/fields.h"

namespace KT {

class KT_ExplosionBullet : public KT_Bullet {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Impact(const bg::RaycastHit& hit, const Ray& ray) override;

  // Kills what the blast reaches and shows it; shared with the bait's own explosion.
  static int Explode(const glm::vec3& at, const bg::PrefabRef& effect, float radius, int maxKillCount);

 protected:
  void OnTaken() override;

  bg::PrefabRef m_ExplosionPre;
  bg::Ref<bg::GameObject> m_BulletObj;
  float m_ExolosionRanage = 5;
  int m_MaxKillCount = 10;
};

}  // namespace KT
