#pragma once
// One truck of the evacuation convoy: drives the road node by node, halts with the convoy, and
// offers the places around it where chasing zombies strike.
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/time/routine.h"

namespace bg {
class Transform;
}

namespace KT {

class KT_Truck : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;

  void SetPosAndRot(bg::Transform* posTrans);
  bg::Transform* GetRondomAttack() const;
  void MovePath(const std::vector<bg::Ref<bg::Transform>>& path);

  bool IsFirst = false;
  // The road node it is driving to; the path's size once it has arrived (tests).
  int NodeIndex() const { return m_NodeIndex; }
  bool Arrived() const { return m_Arrived; }

 private:
  bg::Routine Drive(std::vector<bg::Ref<bg::Transform>> path);

  std::vector<bg::Ref<bg::Transform>> m_BeAttackTrans;
  float m_Speed = 5;
  int m_NodeIndex = 0;
  bool m_Arrived = false;
};

}  // namespace KT
