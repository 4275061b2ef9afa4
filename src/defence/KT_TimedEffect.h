#pragma once
// A short effect that plays by itself and then goes back to its pool: impact puffs and marks,
// explosions, smoke. Its pieces grow and shrink on a small timeline written in the prefab.
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "services/ItemMaterail.h"

namespace bg {
class Transform;
}

namespace KT {

class KT_TimedEffect : public bg::Component {
 public:
  // One piece's scale, from `From` at `Start` seconds to `To` at `End` seconds.
  struct ScaleStep {
    bg::Ref<bg::Transform> Target;
    float From = 0, To = 1;
    float Start = 0, End = 1;
    void VisitFields(bg::FieldVisitor& v);
  };

  void VisitFields(bg::FieldVisitor& v) override;
  void OnEnable() override;
  void Update() override;

  // The pool that gave it out decides where it returns after `seconds` (impacts keep their material).
  void Arm(float seconds, bool isImpact, ItemMaterail materail);
  float Elapsed() const { return m_Elapsed; }
  float LifeSeconds() const { return m_Life; }

 private:
  void Pose();

  std::vector<ScaleStep> m_Steps;
  float m_Life = 6;
  float m_Elapsed = 0;
  bool m_IsImpact = false;
  ItemMaterail m_Materail = ItemMaterail::Drit;
};

}  // namespace KT
