#pragma once
// The corner panel in the upper right: the button that opens the tablet (also the "Tablet" input
// action: a key or the gamepad's Back button) and the one that opens the settings.
#include "core/GameEvents.h"
#include "platform/scene/object.h"
#include "platform/scene/singleton.h"

namespace bg {
class Button;
class GameObject;
class RectTransform;
class VisibilityGroup;
}  // namespace bg

namespace KT {

class KT_InfoPanel : public bg::Singleton<KT_InfoPanel> {
 public:
  static inline KT_InfoPanel* instance = nullptr;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void SetActive(bool isActive);
  // Rings the tablet button with the guide's pointer (tapping it opens the tablet), then shows it.
  void ShowTablet();
  void HideTablet();
  // What a tap on the tablet button does: the tablet opens with its sound.
  void OpenTablet();

  bool isShown() const { return m_Active; }
  bool tabletButtonShown() const { return m_TabletShown; }
  bg::Button* SettingButton() const { return m_SettingBtn.get(); }
  bg::Button* TabletButton() const { return m_TabletBtn.get(); }

 private:
  void Build();
  bg::RectTransform* TabletButtonRect() const;
  GameListeners m_Listeners;
  bool m_Active = true;
  bool m_TabletShown = true;
  bg::Ref<bg::GameObject> m_Root;
  bg::Ref<bg::VisibilityGroup> m_CG, m_TabletCG;
  bg::Ref<bg::Button> m_SettingBtn, m_TabletBtn;
};

}  // namespace KT
