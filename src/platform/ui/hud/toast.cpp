/*
 * Shows one notice at a time on a panel sized to its text, then fades it out. Awake builds the
 * panel and its label; Show swaps the text, refits the panel and starts a delay, and the end of
 * that delay starts the fade. The timer and the tween are both kept as members so that Show and
 * HideNow can stop whichever is running.
 */
#include "platform/ui/hud/toast.h"

#include <algorithm>

#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/ui_image.h"
#include "platform/ui/widgets/label.h"

namespace bg {

void Toast::Awake() {
  const UiTheme& theme = UiTheme::Get();
  RectOf(this);
  m_group = gameObject()->AddComponent<VisibilityGroup>();
  m_group->SetVisible(false);
  m_group->SetBlocksRaycasts(false);  // a notice never stands in the way of a tap
  m_bg = gameObject()->AddComponent<UiImage>();
  m_bg->color = theme.panel;
  m_bg->cornerRadius = theme.radius;
  m_bg->outlineWidth = 1.5f;
  m_bg->outlineColor = theme.panelOutline;
  m_bg->raycastTarget = false;
  GameObject* text = GameObject::Create("Text", transform());
  m_label = text->AddComponent<Label>();
  m_label->color = theme.text;
  m_label->settings.fontSize = theme.fontSize;
  m_label->settings.align = TextAlign::MiddleCenter;
  m_label->shadow = true;
  RectOf(m_label)->Stretch(theme.padding * 0.6f);
}

void Toast::Fit() {
  const float pad = UiTheme::Get().padding;
  const glm::vec2 pref = m_label->PreferredSize(1100);
  RectTransform* rt = RectOf(this);
  // The label is inset by 0.6 pad a side, so with pad 10 a 300 by 40 text gets a 324 by 56 panel
  // and a 312 by 44 label area.
  rt->SetSizeDelta({std::max(240.0f, pref.x + 2.4f * pad), pref.y + 1.6f * pad});
}

void Toast::Show(const std::string& text, float seconds) {
  // A count or fade left running would hide the new text early.
  m_timer.Cancel();
  m_fade.Kill();
  m_label->text = text;
  Fit();
  m_showing = true;
  m_group->SetAlpha(1);
  m_timer = DelayCall(seconds, [this] {
    m_fade = Tweens::Float(this, 1.0f, 0.0f, fadeSeconds, [this](float a) { m_group->SetAlpha(a); })
                 .OnComplete([this] { m_showing = false; });
  }, this);
}

void Toast::HideNow() {
  m_timer.Cancel();
  m_fade.Kill();
  m_group->SetAlpha(0);
  m_showing = false;
}

BG_REGISTER_COMPONENT(Toast);

}  // namespace bg
