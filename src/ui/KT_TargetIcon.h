#pragma once
// A pointer that tracks a place in the world. For now it only keeps its target and whether it is
// shown; the on-screen placement comes with the HUD's own work.
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/transform.h"

namespace KT {

class KT_TargetIcon : public bg::Component {
 public:
  void SetTarget(bg::Transform* target);
  bool ShowIcon() const { return m_ShowIcon; }
  void SetShowIcon(bool show) { m_ShowIcon = show; }
  bg::Transform* Target() const { return m_TargetTrans.get(); }

 private:
  bg::Ref<bg::Transform> m_TargetTrans;
  bool m_ShowIcon = false;
};

}  // namespace KT
