#pragma once
// The HUD's controls over the first-person view: the action buttons (interact, sprint, crouch, zoom,
// use, flashlight) and their highlights, the Next button that calls the next survivor, the
// auto-supply switch, the hand slots' buttons with the analyzer's charge count, the flashlight's
// mode icons and the arrow over the move stick. The walking controls (KT_MoveControls) live under
// the same layer, so hiding the layer (a scripted look) hides every control at once.
//
// It also checks now and then that the network answers, when the build names a page to ask.
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/ETCButtonType.h"
#include "core/GameEvents.h"
#include "platform/scene/object.h"
#include "platform/scene/singleton.h"
#include "platform/net/https.h"
#include "ui/KT_HudLayout.h"

namespace bg {
class Button;
class GameObject;
class Label;
class RectTransform;
class UiImage;
class VisibilityGroup;
}  // namespace bg

namespace KT {

class KT_ETCButton;
class KT_WeaponBtn;

class KT_ControllerPanel : public bg::Singleton<KT_ControllerPanel> {
 public:
  static constexpr int WeaponButtonCount = 5;
  static constexpr int ActionButtonCount = 6;
  // Seconds between two reachability checks, and the failures in a row that end the game scene.
  static constexpr float NetCheckSeconds = 15.0f;
  static constexpr int NetFailuresAllowed = 2;

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  void SetActive(bool isActive);
  void SetBtnVisible(ETCButtonType type, bool visible, const std::string& interactName);
  // Lights a button while its state is on; the flashlight button has no highlight.
  void SetBtnHL(ETCButtonType type, bool isHL);
  // 0 off (no icon), 1 white light, 2 violet light; other values change nothing.
  void SetFlashlightMode(int mode);
  void SetNextOneInteractable(bool interactable);
  void SetAutoSupply(bool isShow);
  void UpdateUI(bool isOn);
  void UpdateRegistryCount(int count);
  void PickUpWeapon(int index);
  void HideWeaponButton(int index);
  void SetWeaponInfo(int index, const std::string& nameKey);
  void SelectWeapon(int index);
  KT_WeaponBtn* CurrentWeapon() const { return m_CurrentWeapon.get(); }
  void SetCurrentWeapon(KT_WeaponBtn* weapon);

  // ---- what the HUD shows, for whoever asks ----
  bool isShown() const { return m_Shown; }
  bool BtnVisible(ETCButtonType type) const;
  bool BtnHL(ETCButtonType type) const;
  bool NextOneInteractable() const { return m_NextOneInteractable; }
  bool WeaponButtonVisible(int index) const;
  bool autoSupplyShown() const { return m_AutoSupplyShown; }
  bool autoSupplyShownOn() const { return m_AutoSupplyUIOn; }
  int flashlightMode() const { return m_FlashlightMode; }
  const std::string& registryCountText() const;
  const std::string& interactName() const;
  bg::RectTransform* NextOneRect() const;
  int noNetworkCount() const { return NoNetworkCount; }

  // ---- scene content ----
  std::vector<KT_HudPlace> m_Layout;
  glm::vec4 m_OnCol{0, 1, 0, 1};
  glm::vec4 m_OffCol{1, 0, 0, 1};
  glm::vec2 m_UseSizeDelta{204, 208};
  // Names of the hand slots' pieces until the held equipment tells the real ones.
  std::vector<std::string> m_WeaponNames{"HUD_WEAPON_SCANNER", "HUD_WEAPON_STETHOSCOPE", "HUD_WEAPON_THERMOMETER",
                                         "HUD_WEAPON_HANDGUN", "HUD_WEAPON_ANALYZER"};
  std::vector<glm::vec4> m_WeaponColors;
  // The page the reachability check asks (empty: no check); the build setting by default.
  std::string m_NetCheckUrl;
  // A certificate bundle to trust instead of the system's (tests with a local server).
  std::string m_NetCheckCaFile;
  float m_NetCheckTimeout = 10.0f;

 private:
  void Build();
  void BuildActionButtons(bg::Transform* layer);
  void BuildNextAndSupply(bg::Transform* layer);
  void BuildWeapons(bg::Transform* layer);
  KT_ETCButton* WrapButton(bg::GameObject* go, bool withHighlight);
  KT_ETCButton* Action(ETCButtonType type) const;
  void NetCheck();
  void NetFailed(const std::string& why);

  GameListeners m_Listeners;

  bg::Ref<bg::VisibilityGroup> m_CG;
  bg::Ref<bg::Label> m_InteractNameTxt;
  std::array<bg::Ref<KT_ETCButton>, ActionButtonCount> m_Actions;
  bg::Ref<KT_ETCButton> m_ReloadBtn;
  bg::Ref<bg::Button> m_NextOneBtn;
  bg::Ref<bg::Label> m_NextOneTxt;
  bg::Ref<bg::GameObject> m_LightOnObj, m_LightPurpleObj;
  std::array<bg::Ref<KT_WeaponBtn>, WeaponButtonCount> m_WeaponBtns;
  bg::Ref<bg::Label> m_RegistryCountTxt;
  bg::Ref<bg::Button> m_AutoSupply;
  bg::Ref<bg::UiImage> m_BtnImg;
  bg::Ref<bg::Label> m_AutoSupplyTxt;
  bg::Ref<bg::GameObject> m_AutoSupplyPriceTxt;
  bg::Ref<KT_WeaponBtn> m_CurrentWeapon;
  bg::Ref<bg::RectTransform> m_UseBtnRect;

  float Timer = 0;
  int32_t NoNetworkCount = 0;
  std::vector<bg::HttpRequest> m_NetRequests;

  // What was asked before the controls were built (events can come first).
  bool m_Shown = true;
  std::array<bool, ActionButtonCount> m_Visible{true, true, true, true, false, false};
  std::array<bool, ActionButtonCount> m_HL{};
  std::array<bool, WeaponButtonCount> m_WeaponVisible{};
  bool m_NextOneInteractable = false;
  bool m_AutoSupplyShown = false;
  bool m_AutoSupplyUIOn = false;
  int m_FlashlightMode = 0;
  std::string m_RegistryCount = "0";
  std::string m_InteractName;
  std::string m_InteractKey;
  bool m_Built = false;
};

}  // namespace KT
