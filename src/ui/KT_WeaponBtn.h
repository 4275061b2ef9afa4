#pragma once
// A hand slot's button on the HUD: the piece's name and picture; tapping it takes the piece in hand.
// The selected one is lit.
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace bg {
class Button;
class GameObject;
class Label;
class UiImage;
}  // namespace bg

namespace KT {

class KT_WeaponBtn : public bg::Component {
 public:
  // The piece's name (a localisation key) on the button.
  virtual void SetWeaponInfo(const std::string& nameKey);
  virtual void Select();
  virtual void Deselect();

  bg::Ref<bg::Button> m_ClickBtn;
  bg::Ref<bg::Label> m_NameTxt;
  bg::Ref<bg::UiImage> m_IconImg;
  bg::Ref<bg::GameObject> m_HL;
  int m_Index = 0;

  void Awake() override;
};

}  // namespace KT
