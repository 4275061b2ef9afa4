#include "ui/KT_ControllerPanel.h"

#include "platform/scene/registry.h"

namespace KT {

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
