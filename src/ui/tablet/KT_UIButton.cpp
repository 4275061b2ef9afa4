/*
 * Ties a tappable part, a highlight object and a caption into one button with two separate states,
 * locked and selected. Create builds the parts and hands them to Wire, while content-built buttons
 * receive them through their fields. Locking goes through SetInteractable, and selection through
 * Select and Deselect; both write the caption colour, so the last call decides it. The parts are
 * optional, and a method skips those that are null.
 */
#include "ui/tablet/KT_UIButton.h"

#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/ui_image.h"
#include "ui/tablet/KT_TabletStyle.h"

namespace KT {

void KT_TabletClickButton::OnPointerClick(const bg::PointerEventData& e) {
  // Without a notice set, even a locked tap goes on to the base button.
  if (!IsInteractable() && onLockedTap) {
    onLockedTap();
    return;
  }
  bg::Button::OnPointerClick(e);
}

// The cast finds nothing when the tappable part is a plain bg::Button or is not wired yet, and the
// action is then dropped silently.
void KT_UIButton::SetLockedTap(std::function<void()> action) {
  if (auto* click = dynamic_cast<KT_TabletClickButton*>(m_ClickBtn.get())) click->onLockedTap = std::move(action);
}

void KT_UIButton::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Index", m_Index);
  v.Field("m_ClickBtn", m_ClickBtn);
  v.Field("m_HL", m_HL);
  v.Field("m_Txt", m_Txt);
  v.Field("m_DisableCol", m_DisableCol);
  v.Field("m_NormalCol", m_NormalCol);
  v.Field("m_SelectCol", m_SelectCol);
  v.Field("m_Interactable", m_Interactable);
}

// Ends by applying the stored lock state to the new parts. m_Interactable starts false, so a fresh
// button stays locked and grey until AddListener or SetInteractable(true).
void KT_UIButton::Wire(int index, bg::Button* click, bg::GameObject* highlight, bg::Label* caption) {
  m_Index = index;
  m_ClickBtn = click;
  m_HL = highlight;
  m_Txt = caption;
  if (m_HL) m_HL->SetActive(false);
  SetInteractable(m_Interactable);
}

void KT_UIButton::AddListener(std::function<void()> action) {
  SetInteractable(true);
  if (m_ClickBtn) m_ClickBtn->AddListener(std::move(action));
}

void KT_UIButton::SetInteractable(bool interactable) {
  m_Interactable = interactable;
  if (m_ClickBtn) m_ClickBtn->SetInteractable(interactable);
  if (m_Txt) m_Txt->color = interactable ? m_NormalCol : m_DisableCol;
}

void KT_UIButton::Select() {
  if (m_HL) m_HL->SetActive(true);
  if (m_Txt) m_Txt->color = m_SelectCol;
}

void KT_UIButton::Deselect() {
  if (m_HL) m_HL->SetActive(false);
  if (m_Txt) m_Txt->color = m_NormalCol;
}

// Selection has no flag of its own: it is read from the highlight, so a button without m_HL
// reports false even after Select.
bool KT_UIButton::IsSelect() const { return m_HL && m_HL->activeSelf(); }

void KT_UIButton::Click() {
  if (m_ClickBtn && m_Interactable) m_ClickBtn->Click();
}

KT_UIButton* KT_UIButton::Create(bg::Transform* parent, const std::string& name, const std::string& caption,
                                 int index) {
  const bg::UiTheme& theme = bg::UiTheme::Get();
  auto* face = bg::GameObject::Create(name, parent)->AddComponent<bg::UiImage>();
  face->color = KT_TabletStyle::Get().cardDark;
  face->cornerRadius = 14;
  auto* click = face->gameObject()->AddComponent<KT_TabletClickButton>();
  click->targetGraphic = face;

  auto* hl = bg::GameObject::Create("Highlight", face->transform())->AddComponent<bg::UiImage>();
  hl->color = glm::vec4(theme.accent.r, theme.accent.g, theme.accent.b, 0.22f);
  hl->cornerRadius = 14;
  hl->outlineWidth = 4;
  hl->outlineColor = theme.accent;
  // The frame covers the whole face, so it must not catch the taps meant for the button below it.
  hl->raycastTarget = false;
  bg::RectOf(hl)->Stretch();

  auto* label = bg::GameObject::Create("Caption", face->transform())->AddComponent<bg::Label>();
  label->text = caption;
  label->settings.fontSize = 30;
  label->settings.bold = true;
  label->settings.align = bg::TextAlign::MiddleCenter;
  label->settings.wrap = false;
  label->settings.bestFit = true;
  label->settings.minSize = 16;
  bg::RectOf(label)->Stretch(8);

  auto* button = face->gameObject()->AddComponent<KT_UIButton>();
  button->Wire(index, click, hl->gameObject(), label);
  return button;
}

BG_REGISTER_COMPONENT(KT_UIButton);
BG_REGISTER_COMPONENT(KT_TabletClickButton);

}  // namespace KT
