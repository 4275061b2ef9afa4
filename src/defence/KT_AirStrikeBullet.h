#pragma once
// The air-strike missile: where it lands it leaves a smoke marker and calls down a line of strikes
// running back toward the launcher, one marker every 0.2 s.
#include "defence/KT_Bullet.h"
#include "platform/scene/fields.h"

namespace KT {

class KT_AirStrikeBullet : public KT_Bullet {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Impact(const bg::RaycastHit& hit, const Ray& ray) override;
  void Update() override;

  int Placed() const { return m_Placed; }

 protected:
  void OnTaken() override;

 private:
  bg::PrefabRef m_AirStrikeTarget;
  bg::PrefabRef m_SmokePre;
  int m_Count = 15;
  glm::vec3 m_Origin{0.0f}, m_Dir{0.0f};
  int m_Placed = -1;
  float m_NextIn = 0;
};

}  // namespace KT
