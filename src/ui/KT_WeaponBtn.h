#pragma once
// A hand slot's button on the HUD: the piece's name and picture; tapping it presses the slot's
// input action (the one its number key feeds), which takes the piece in hand. The held one is lit.
#include <cstdint>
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
  void Update() override;

 private:
  int64_t m_PressedFrame = -1;  // the frame the slot's action was pressed, until it is let go
};

}  // namespace KT
