#pragma once
// The on-screen controls. For now it keeps which buttons are shown and lit, following the game's
// events; the buttons themselves, the joysticks and the reachability check come with the HUD's own work.
#include <array>
#include <string>

#include "core/ETCButtonType.h"
#include "core/GameEvents.h"
#include "platform/scene/singleton.h"

namespace KT {

class KT_ControllerPanel : public bg::Singleton<KT_ControllerPanel> {
 public:
  static constexpr int WeaponButtonCount = 5;
  static constexpr int ActionButtonCount = 6;

  void Awake() override;
  void OnDestroy() override { m_Listeners.Clear(); }
  void Update() override;

  void SetActive(bool isActive) { m_Active = isActive; }
  void SetBtnVisible(ETCButtonType type, bool visible, const std::string& interactName);
  void SetAutoSupply(bool isShow) { m_AutoSupplyShown = isShow; }
  void UpdateUI(bool isOn) { m_AutoSupplyUIOn = isOn; }
  void PickUpWeapon(int index);
  // The HUD's next-survivor button.
  void SetNextOneInteractable(bool interactable) { m_NextOneInteractable = interactable; }
  bool NextOneInteractable() const { return m_NextOneInteractable; }
  void HideWeaponButton(int index);

  // Lights the sprint, crouch and zoom buttons while their state is on; other buttons have none.
  void SetBtnHL(ETCButtonType type, bool isHL);
  bool BtnHL(ETCButtonType type) const;

  bool isShown() const { return m_Active; }
  bool BtnVisible(ETCButtonType type) const;
  bool WeaponButtonVisible(int index) const;
  bool autoSupplyShown() const { return m_AutoSupplyShown; }
  bool autoSupplyShownOn() const { return m_AutoSupplyUIOn; }

 private:
  GameListeners m_Listeners;
  bool m_Active = true;
  // The flashlight button stays hidden until the flashlight is picked up.
  std::array<bool, ActionButtonCount> m_Visible{true, true, true, true, true, false};
  std::array<bool, WeaponButtonCount> m_WeaponVisible{true, true, true, true, true};
  std::string m_InteractName;
  std::array<bool, ActionButtonCount> m_HL{};
  bool m_AutoSupplyShown = false;
  bool m_NextOneInteractable = false;
  bool m_AutoSupplyUIOn = false;
};

}  // namespace KT
