#pragma once
// A pointer that tracks a place in the world: over it while it is on screen, pinned to the screen's
// edge with an arrow towards it when it is off screen or behind the player, with the distance in
// metres under it. The placement is the engine's target icon, seen through the main camera.
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/transform.h"

namespace bg {
class Label;
class RectTransform;
class TargetIcon;
}  // namespace bg

namespace KT {

class KT_TargetIcon : public bg::Component {
 public:
  void SetTarget(bg::Transform* target);
  bool ShowIcon() const { return m_ShowIcon; }
  void SetShowIcon(bool show);
  bg::Transform* Target() const { return m_TargetTrans.get(); }
  // Where the icon sits now (canvas units from the screen's centre) and whether on screen.
  glm::vec2 anchoredPosition() const;
  bool onScreen() const;

  void Awake() override;
  void LateUpdate() override;

 private:
  void Build();
  bg::Ref<bg::Transform> m_TargetTrans;
  bg::Ref<bg::TargetIcon> m_Icon;
  bg::Ref<bg::Label> m_Distance;
  bg::Ref<bg::RectTransform> m_Rect;
  int m_ShownMetres = -1;
  bool m_ShowIcon = false;
};

}  // namespace KT
