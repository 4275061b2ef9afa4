#include "platform/ui/visibility_group.h"

#include <algorithm>

#include "platform/scene/registry.h"
#include "platform/ui/ui_tween.h"

namespace bg {

void VisibilityGroup::SetAlpha(float a) { m_alpha = std::clamp(a, 0.0f, 1.0f); }

void VisibilityGroup::SetVisible(bool visible) {
  UiTween::Kill(this, UiTween::Channel::Alpha);
  m_alpha = visible ? 1.0f : 0.0f;
  m_interactable = visible;
  m_blocksRaycasts = visible;
}

void VisibilityGroup::FadeTo(float alpha, float seconds) {
  const bool on = alpha > 0;
  m_interactable = on;
  m_blocksRaycasts = on;
  UiTween::Run(this, UiTween::Channel::Alpha, m_alpha, alpha, seconds, [this](float v) { SetAlpha(v); });
}

BG_REGISTER_COMPONENT(VisibilityGroup);

}  // namespace bg
