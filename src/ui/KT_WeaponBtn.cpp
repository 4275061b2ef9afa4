#include "ui/KT_WeaponBtn.h"

#include "core/KT_GameHelper.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "player/KT_CharacterWeapon.h"

namespace KT {

void KT_WeaponBtn::Awake() {
  if (!m_ClickBtn) m_ClickBtn = gameObject()->GetComponent<bg::Button>();
  if (m_ClickBtn)
    m_ClickBtn->AddListener([this] {
      if (KT_CharacterWeapon* hands = KT_CharacterWeapon::Instance()) hands->EquipWeapon(m_Index);
    });
}

void KT_WeaponBtn::SetWeaponInfo(const std::string& nameKey) {
  if (m_NameTxt) m_NameTxt->text = KT_GameHelper::GetLocalizedText(nameKey);
}

void KT_WeaponBtn::Select() {
  if (m_HL) m_HL->SetActive(true);
}

void KT_WeaponBtn::Deselect() {
  if (m_HL) m_HL->SetActive(false);
}

BG_REGISTER_COMPONENT(KT_WeaponBtn);

}  // namespace KT
