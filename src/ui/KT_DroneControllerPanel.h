#pragma once
// The drone's controls in a fight, in place of the HUD: the wall's or the trucks' hit points, the
// three gun buttons with the ammunition of the gun in hand, the bomb, bait and air-strike buttons
// with their stocks and cooldowns, Fire, and the up and down buttons while the drone flies free.
#include <array>

#include "core/GameEvents.h"
#include "platform/scene/object.h"
#include "platform/scene/singleton.h"

namespace bg {
class Button;
class LookPad;
class GameObject;
class Label;
class UiImage;
class VisibilityGroup;
class RectTransform;
}  // namespace bg

namespace KT {

class KT_CharacterWeapon;
class KT_Weapon;

class KT_DroneControllerPanel : public bg::Singleton<KT_DroneControllerPanel> {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override {
    m_Listeners.Clear();
    m_GunListeners.Clear();
  }

  void SetActive(bool isActive);
  bool IsShown() const;
  void SetWeaponInfo(int index, KT_Weapon* weapon);
  void SelectWeapon(int index);
  void UpdateBullet(int index, int bullet, int maxBullet);
  void UpdateHP(float value);
  void UpdateCount(int kind, int count);
  void Cooldown(int kind, float time);
  void SetMoveJoystick(bool canMove);
  float HP() const { return m_HP; }
  const std::string& BulletText() const;
  int SelectedWeapon() const { return m_CurrentWeapon; }

 private:
  bg::Ref<bg::VisibilityGroup> m_CG;
  bg::Ref<bg::UiImage> m_HPBar;
  bg::Ref<bg::Label> m_HPCaption;
  bg::Ref<bg::Label> m_BulletTxt, m_MaxBulletTxt;
  std::array<bg::Ref<bg::Label>, 3> m_CountTxt;
  std::array<bg::Ref<bg::UiImage>, 3> m_CooldownImg;
  std::array<bg::Ref<bg::Button>, 3> m_WeaponBtns;
  bg::Ref<bg::GameObject> m_UpBtn, m_DownBtn, m_MoveJoystick;
  bg::Ref<bg::LookPad> m_LookPad;
  // The look pad's speed, as the HUD's pad turns the view on foot.
  float m_LookSensitivity = 0.05f;
  float m_StickSize = 300;
  bool m_CanMove = false;
  bg::Ref<bg::RectTransform> m_FireBtnRect;
  glm::vec2 m_FireSizeDelta{180, 180};
  int m_CurrentWeapon = -1;
  float m_HP = 1;
  GameListeners m_Listeners;
  GameListeners m_GunListeners;
  bg::Ref<KT_CharacterWeapon> m_BoundHolder;

  void BindWeapons();
};

}  // namespace KT
