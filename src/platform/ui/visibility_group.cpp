/*
 * Holds a panel's opacity and touch flags, set at once or through a fade that writes opacity each
 * step.
 */
#include "platform/ui/visibility_group.h"

#include <algorithm>

#include "platform/scene/fields.h"
#include "platform/scene/registry.h"

namespace bg {

void VisibilityGroup::VisitFields(FieldVisitor& v) {
  v.Field("alpha", m_alpha);
  v.Field("interactable", m_interactable);
  v.Field("blocksRaycasts", m_blocksRaycasts);
}

void VisibilityGroup::SetAlpha(float a) { m_alpha = std::clamp(a, 0.0f, 1.0f); }

void VisibilityGroup::SetVisible(bool visible) {
  // A fade left running would overwrite the opacity set below.
  m_fade.Kill();
  m_alpha = visible ? 1.0f : 0.0f;
  m_interactable = visible;
  m_blocksRaycasts = visible;
}

Tween VisibilityGroup::FadeTo(float alpha, float seconds) {
  const bool on = alpha > 0;
  m_interactable = on;
  m_blocksRaycasts = on;
  m_fade.Kill();
  // Starts from the current opacity, so reversing a fade at 0.4 continues from 0.4 without a jump.
  m_fade = Tweens::Float(this, m_alpha, std::clamp(alpha, 0.0f, 1.0f), seconds, [this](float v) { SetAlpha(v); });
  return m_fade;
}

BG_REGISTER_COMPONENT(VisibilityGroup);

}  // namespace bg
