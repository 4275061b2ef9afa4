#pragma once
// A ground marker of an air strike: it grows, holds, shrinks, and then the strike falls on it from
// high above, 3.5 s after it was placed.
#include <glm/glm.hpp>

#include "defence/DefenceTypes.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"

namespace KT {

class KT_AirStrikeTarget : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Update() override;
  void Init(const glm::vec3& pos);

  BulletType m_BulletType = BulletType::AirStrikeBomb;
  bg::PrefabRef m_BulletPre;
  float m_DropHeight = 50;
  float m_DropPower = 150;

 private:
  float m_Elapsed = -1;
};

}  // namespace KT
