#include "ui/KT_TutorialPanel.h"

#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/hud/pointer_ring.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/ui_image.h"

namespace KT {

void KT_TutorialPanel::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_SortOrder", m_SortOrder);
  v.Field("m_OverlayColor", m_OverlayColor);
}

void KT_TutorialPanel::Awake() {
  Singleton::Awake();
  if (!gameObject()->GetComponentInParent<bg::Canvas>()) {
    auto* canvas = gameObject()->AddComponent<bg::Canvas>();
    canvas->sortOrder = m_SortOrder;
  }
  bg::GameObject* overlay = bg::GameObject::Create("TutorialOverlay", transform());
  m_Ring = overlay->AddComponent<bg::PointerRing>();
  m_CG = overlay->GetComponent<bg::VisibilityGroup>();
  if (!m_CG) m_CG = overlay->AddComponent<bg::VisibilityGroup>();
  m_CG->Hide();
  // A day ended in bed takes its pending guided tap with it: a ring left waiting would hold every
  // button of the day's report.
  m_Listeners.Listen(GameEvents::Get().DayEnded, [this] {
    if (!IsShowing()) return;
    clickEvent = nullptr;
    m_Ring->Hide();
  });
}

void KT_TutorialPanel::SetTutorial(std::function<void()> action, bg::RectTransform* target, float sizeDelta) {
  if (!m_Ring || !target) return;
  clickEvent = std::move(action);
  if (auto* dim = m_Ring->gameObject()->GetComponent<bg::UiImage>()) dim->color = m_OverlayColor;
  m_Ring->Show(target, sizeDelta, [this] { Tapped(); }, true);
  m_BtnRect = m_Ring->ringRect();
}

void KT_TutorialPanel::Tapped() {
  // Taken out first: the action may ring the next control at once.
  std::function<void()> action = std::move(clickEvent);
  clickEvent = nullptr;
  if (action) action();
}

bool KT_TutorialPanel::IsShowing() const { return m_Ring && m_Ring->showing(); }

bg::Button* KT_TutorialPanel::ClickBtn() const { return m_Ring ? m_Ring->ringButton() : nullptr; }

BG_REGISTER_COMPONENT(KT_TutorialPanel);

}  // namespace KT
