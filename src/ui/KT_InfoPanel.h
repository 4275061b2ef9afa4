#pragma once
// The corner panel: the button that opens the tablet and the one that opens the settings. The
// tablet button also answers the "Tablet" input action (a key or the gamepad's Back button).
#include "core/GameEvents.h"
#include "platform/scene/object.h"
#include "platform/scene/singleton.h"

namespace bg {
class Button;
class GameObject;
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
  // Rings the tablet button with the guide's pointer, then shows it.
  void ShowTablet();
  void HideTablet();
  // What a tap on the tablet button does: the tablet's sound, and it opens.
  void OpenTablet();

  bool isShown() const { return m_Active; }
  bool tabletButtonShown() const { return m_TabletShown; }
  bg::Button* TabletButton() const { return m_TabletBtn.get(); }
  bg::Button* SettingButton() const { return m_SettingBtn.get(); }

 private:
  void Build();
  GameListeners m_Listeners;
  bool m_Active = true;
  bool m_TabletShown = true;
  bg::Ref<bg::GameObject> m_Root;
  bg::Ref<bg::VisibilityGroup> m_CG, m_TabletCG;
  bg::Ref<bg::Button> m_SettingBtn, m_TabletBtn;
};

}  // namespace KT
