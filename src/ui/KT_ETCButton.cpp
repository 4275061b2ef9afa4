/*
 * Shows or hides a HUD button through a visibility group fetched or added on first use, and
 * switches its optional highlight.
 */
#include "ui/KT_ETCButton.h"

#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/visibility_group.h"

namespace KT {

void KT_ETCButton::Awake() { Group(); }

bg::VisibilityGroup* KT_ETCButton::Group() {
  if (!m_CG) m_CG = gameObject()->GetComponent<bg::VisibilityGroup>();
  if (!m_CG) m_CG = gameObject()->AddComponent<bg::VisibilityGroup>();
  return m_CG.get();
}

void KT_ETCButton::SetVisible(bool visible) {
  // m_Visible starts true, so a first call with true leaves the group alone.
  if (visible == m_Visible) return;
  m_Visible = visible;
  Group()->SetVisible(visible);
}

void KT_ETCButton::SetIsHL(bool isHL) {
  m_IsHL = isHL;
  if (m_HL) m_HL->SetActive(isHL);
}

BG_REGISTER_COMPONENT(KT_ETCButton);

}  // namespace KT
