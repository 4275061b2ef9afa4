/*
 * Ties a tab to the tablet: Start registers it, AttachPage stores the page and its visibility
 * group, and showing or hiding then goes through that group. Before attachment a tab counts as
 * inactive.
 */
#include "ui/tablet/KT_TabletPartPanel.h"

#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/visibility_group.h"
#include "ui/KT_TabletPanel.h"

namespace KT {

void KT_TabletPartPanel::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_TabIndex", m_TabIndex);
  v.Field("m_TitleKey", m_TitleKey);
}

void KT_TabletPartPanel::Start() {
  // A page already attached means the tablet has taken this tab.
  if (m_Page) return;
  if (KT_TabletPanel* tablet = KT_TabletPanel::Instance()) tablet->AddTab(this);
}

void KT_TabletPartPanel::SetActive(bool isActive) {
  if (m_CG) m_CG->SetVisible(isActive);
}

bool KT_TabletPartPanel::IsActive() const { return m_CG && m_CG->visible(); }

bg::RectTransform* KT_TabletPartPanel::Page() const { return m_Page.get(); }

void KT_TabletPartPanel::AttachPage(bg::RectTransform* page, bg::VisibilityGroup* group) {
  m_Page = page;
  m_CG = group;
}

}  // namespace KT
