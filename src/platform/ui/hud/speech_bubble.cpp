#include "platform/ui/hud/speech_bubble.h"

#include <algorithm>

#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/ui_image.h"
#include "platform/ui/widgets/label.h"

namespace bg {

void SpeechBubble::Awake() {
  const UiTheme& theme = UiTheme::Get();
  RectOf(this);
  m_group = gameObject()->AddComponent<VisibilityGroup>();
  // The tail: a square turned 45 degrees on the bottom edge.
  GameObject* tail = GameObject::Create("Tail", transform());
  m_tail = tail->AddComponent<UiImage>();
  m_tail->color = glm::vec4(glm::vec3(theme.bubble), 1);
  m_tail->cornerRadius = 4;
  m_tail->raycastTarget = false;
  RectOf(m_tail)->Place({tailPosition, 0}, {tailSize, tailSize}, {0, 0}, glm::vec2(0.5f));
  RectOf(m_tail)->SetRotation(45);
  // Half of the turned square hides under the box; the other half is the tail.
  RectOf(m_tail)->SetAnchoredPosition({0, tailSize * 0.1f});

  // The box after the tail, so its soft edge blends over the tail's base without a seam.
  GameObject* box = GameObject::Create("Box", transform());
  m_bg = box->AddComponent<UiImage>();
  m_bg->color = glm::vec4(glm::vec3(theme.bubble), 1);
  m_bg->cornerRadius = theme.radius * 1.4f;
  m_bg->raycastTarget = false;
  RectOf(m_bg)->Stretch();

  GameObject* text = GameObject::Create("Text", transform());
  m_label = text->AddComponent<Label>();
  m_label->color = theme.bubbleText;
  m_label->settings.fontSize = theme.fontSize;
  m_label->settings.align = TextAlign::MiddleLeft;
  RectOf(m_label)->Stretch(theme.padding);
}

void SpeechBubble::SetText(const std::string& t) {
  m_label->text = t;
  Refresh();
}

const std::string& SpeechBubble::text() const { return m_label->text; }

void SpeechBubble::Refresh() {
  const float pad = UiTheme::Get().padding;
  const glm::vec2 pref = m_label->PreferredSize(maxWidth);
  RectTransform* rt = RectOf(this);
  const glm::vec2 size(std::max(minWidth, std::min(pref.x, maxWidth) + 2 * pad + 2), pref.y + 2 * pad);
  // Size the rectangle itself whatever its anchors: stretched anchors get the difference.
  glm::vec2 parentSize(0);
  if (RectTransform* p = rt->parentRect(); p && p->laidOut()) parentSize = p->rect().size;
  rt->SetSizeDelta(size - (rt->anchorMax() - rt->anchorMin()) * parentSize);
}

void SpeechBubble::Show() { m_group->Show(); }
void SpeechBubble::Hide() { m_group->Hide(); }
bool SpeechBubble::visible() const { return m_group->visible(); }

BG_REGISTER_COMPONENT(SpeechBubble);

}  // namespace bg
