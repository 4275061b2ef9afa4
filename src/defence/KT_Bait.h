#pragma once
// The bait: where it lands it draws the zombies within its decoy range off their targets, and after
// m_Time seconds it explodes among them.
#include "defence/KT_Bullet.h"
#include "platform/scene/fields.h"

namespace KT {

class KT_Bait : public KT_Bullet {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Impact(const bg::RaycastHit& hit, const Ray& ray) override;
  void Update() override;

  bool Luring() const { return m_Countdown >= 0; }
  int Lured() const { return m_Lured; }

 protected:
  void OnTaken() override;

 private:
  void Explode();

  float m_Time = 5;
  bg::PrefabRef m_ExplosionPre;
  float m_ExolosionRanage = 5;
  float m_DecoyRanage = 8;
  bg::Ref<bg::GameObject> m_BulletObj;
  bg::PrefabRef m_BaitTargetPre;
  bg::Ref<bg::GameObject> m_BaitTarget;
  float m_Countdown = -1;
  int m_Lured = 0;
};

}  // namespace KT
