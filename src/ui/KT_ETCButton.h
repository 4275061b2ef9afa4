#pragma once
// One action button of the HUD shown or hidden as a whole (a hidden button takes no touches), with
// an optional highlight for the toggles the body keeps (sprint, crouch, zoom) or a held tool.
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace bg {
class GameObject;
class VisibilityGroup;
}  // namespace bg

namespace KT {

class KT_ETCButton : public bg::Component {
 public:
  bool Visible() const { return m_Visible; }
  // A change shows or hides the button; writing the value it has touches nothing.
  void SetVisible(bool visible);
  bool IsHL() const { return m_IsHL; }
  void SetIsHL(bool isHL);

  void Awake() override;

  bg::Ref<bg::VisibilityGroup> m_CG;
  bg::Ref<bg::GameObject> m_HL;

 private:
  bg::VisibilityGroup* Group();
  bool m_Visible = true;
  bool m_IsHL = false;
};

}  // namespace KT
