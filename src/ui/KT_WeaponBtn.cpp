#include "ui/KT_WeaponBtn.h"

#include "core/KT_GameHelper.h"
#include "platform/input/input.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "player/KT_CharacterWeapon.h"
#include "ui/KT_LocalizedText.h"

namespace KT {

void KT_WeaponBtn::Awake() {
  if (!m_ClickBtn) m_ClickBtn = gameObject()->GetComponent<bg::Button>();
  if (m_ClickBtn)
    // The slot's own input action, the one its number key feeds: the holder takes the piece up.
    m_ClickBtn->AddListener([this] {
      if (m_Index < 0 || m_Index >= KT_CharacterWeapon::HandSlots || m_PressedFrame >= 0) return;
      bg::Input::PressButton(KT_CharacterWeapon::SlotActions[static_cast<size_t>(m_Index)]);
      m_PressedFrame = bg::Time::frameCount;
    });
}

// A tap is a key stroke: the action is let go on a later frame, as a key comes back up.
void KT_WeaponBtn::Update() {
  if (m_PressedFrame < 0 || bg::Time::frameCount <= m_PressedFrame) return;
  bg::Input::ReleaseButton(KT_CharacterWeapon::SlotActions[static_cast<size_t>(m_Index)]);
  m_PressedFrame = -1;
}

void KT_WeaponBtn::SetWeaponInfo(const std::string& nameKey) {
  if (!m_NameTxt) return;
  // The piece's name follows the language from now on.
  if (nameKey.empty())
    m_NameTxt->text.clear();
  KT_LocalizedText::Bind(m_NameTxt.get(), nameKey);
}

void KT_WeaponBtn::Select() {
  if (m_HL) m_HL->SetActive(true);
}

void KT_WeaponBtn::Deselect() {
  if (m_HL) m_HL->SetActive(false);
}

BG_REGISTER_COMPONENT(KT_WeaponBtn);

}  // namespace KT
