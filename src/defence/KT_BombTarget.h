#pragma once
// A ground marker of a bomb run: it flashes up where a bomb will fall and drops that bomb from
// above at once; then it shrinks away and goes back to its pool.
#include <glm/glm.hpp>

#include "defence/DefenceTypes.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"

namespace KT {

class KT_BombTarget : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Update() override;
  void Init(const glm::vec3& pos);

  BulletType m_BulletType = BulletType::Bomb;
  bg::PrefabRef m_BulletPre;
  float m_DropHeight = 50;
  float m_DropPower = 20;

 private:
  float m_Elapsed = -1;
};

}  // namespace KT
