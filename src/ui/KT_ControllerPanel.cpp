#include "ui/KT_ControllerPanel.h"

#include "platform/input/input.h"
#include "platform/scene/registry.h"
#include "services/AudioManager.h"
#include "survivors/SurvivorManager.h"

namespace KT {

void KT_ControllerPanel::Awake() {
  Singleton::Awake();
  GameEvents& events = GameEvents::Get();
  m_Listeners.Listen(events.HudShown, [this](bool shown) { SetActive(shown); });
  m_Listeners.Listen(events.ButtonShown, [this](ETCButtonType type, bool shown, const std::string& name) {
    SetBtnVisible(type, shown, name);
  });
  m_Listeners.Listen(events.ButtonLit, [this](ETCButtonType type, bool lit) { SetBtnHL(type, lit); });
  m_Listeners.Listen(events.WeaponButtonShown, [this](int slot, bool shown) {
    if (shown)
      PickUpWeapon(slot);
    else
      HideWeaponButton(slot);
  });
  m_Listeners.Listen(events.NextOneInteractable, [this](bool on) { SetNextOneInteractable(on); });
  m_Listeners.Listen(events.AutoSupplyShown, [this](bool shown) { SetAutoSupply(shown); });
  m_Listeners.Listen(events.AutoSupplyChanged, [this](bool on) { UpdateUI(on); });
}

// The Next button is one of the control kit's buttons ("NextOne"); a tap calls the next survivor
// only while the game has made it interactable.
void KT_ControllerPanel::Update() {
  if (!m_NextOneInteractable || !bg::Input::GetButtonDown("NextOne")) return;
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("ButtonClick");
  if (SurvivorManager* survivors = SurvivorManager::Instance()) survivors->NextSurvivor();
}

void KT_ControllerPanel::SetBtnVisible(ETCButtonType type, bool visible, const std::string& interactName) {
  const int i = static_cast<int>(type);
  if (i < 0 || i >= ActionButtonCount) return;
  m_Visible[i] = visible;
  if (type == ETCButtonType::Interact && visible) m_InteractName = interactName;
}

bool KT_ControllerPanel::BtnVisible(ETCButtonType type) const {
  const int i = static_cast<int>(type);
  return i >= 0 && i < ActionButtonCount && m_Visible[i];
}

void KT_ControllerPanel::PickUpWeapon(int index) {
  if (index >= 0 && index < WeaponButtonCount) m_WeaponVisible[index] = true;
}

void KT_ControllerPanel::HideWeaponButton(int index) {
  if (index >= 0 && index < WeaponButtonCount) m_WeaponVisible[index] = false;
}

bool KT_ControllerPanel::WeaponButtonVisible(int index) const {
  return index >= 0 && index < WeaponButtonCount && m_WeaponVisible[index];
}

void KT_ControllerPanel::SetBtnHL(ETCButtonType type, bool isHL) {
  if (type == ETCButtonType::Sprint || type == ETCButtonType::Crouch || type == ETCButtonType::Zoom)
    m_HL[static_cast<size_t>(type)] = isHL;
}

bool KT_ControllerPanel::BtnHL(ETCButtonType type) const {
  const auto i = static_cast<size_t>(type);
  return i < m_HL.size() && m_HL[i];
}

BG_REGISTER_COMPONENT(KT_ControllerPanel);

}  // namespace KT
