/*
 * Builds an overlay with a round outlined button and keeps that button centred on a chosen
 * element. Show stores the target and the action, makes the overlay visible and starts the pulse;
 * from then on LateUpdate follows the target each frame. A tap goes through Tapped, which puts
 * everything away before running the action. Awake has to run before Show or Hide, since both use
 * the parts made in Build.
 */
#include "platform/ui/hud/pointer_ring.h"

#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/ui_image.h"

namespace bg {

void PointerRing::Awake() {
  RectOf(this)->Stretch();
  Build();
  m_group->Hide();
}

void PointerRing::Build() {
  const UiTheme& theme = UiTheme::Get();
  m_group = gameObject()->GetComponent<VisibilityGroup>();
  if (!m_group) m_group = gameObject()->AddComponent<VisibilityGroup>();
  // The overlay: invisible, but it takes every tap that misses the ring.
  m_blocker = gameObject()->GetComponent<UiImage>();
  if (!m_blocker) m_blocker = gameObject()->AddComponent<UiImage>();
  m_blocker->color = glm::vec4(0);

  GameObject* ring = GameObject::Create("Ring", transform());
  auto* img = ring->AddComponent<UiImage>();
  img->color = glm::vec4(theme.ring.r, theme.ring.g, theme.ring.b, 0.0f);  // only the outline shows
  img->outlineColor = theme.ring;
  img->outlineWidth = ringWidth;
  m_ring = RectOf(img);
  m_ring->Place({0.5f, 0.5f}, {100, 100});
  GameObject* glow = GameObject::Create("Glow", ring->transform());
  auto* g = glow->AddComponent<UiImage>();
  g->color = glm::vec4(0);
  g->outlineColor = glm::vec4(theme.ring.r, theme.ring.g, theme.ring.b, 0.35f);
  g->outlineWidth = ringWidth * 0.6f;
  g->raycastTarget = false;
  // A negative inset grows the glow past the ring: with ringWidth 6 it reaches 9 units further on
  // each side.
  RectOf(g)->Stretch(-ringWidth * 1.5f);
  m_button = ring->AddComponent<Button>();
  m_button->pressedScale = 0.92f;
  m_button->AddListener([this] { Tapped(); });
}

void PointerRing::Show(RectTransform* target, float size, std::function<void()> onTap, bool blockElsewhere) {
  m_target = target;
  m_action = std::move(onTap);
  m_showing = true;
  m_group->Show();
  m_blocker->raycastTarget = blockElsewhere;
  m_ring->SetSizeDelta({size, size});
  // Restart the pulse from its beginning.
  m_pulse.Kill();
  m_ring->SetScale({1, 1});
  m_pulse = Tweens::Float(this, 1.0f, pulseScale, pulseSeconds, [this](float s) { m_ring->SetScale({s, s}); })
                .SetEase(Ease::InOutSine)
                .SetLoops(-1, true)
                .SetUnscaled();
  // Places the ring at once, so it doesn't wait at its previous spot for the next LateUpdate.
  LateUpdate();
}

void PointerRing::Hide() {
  m_showing = false;
  m_action = nullptr;
  m_pulse.Kill();
  m_group->Hide();
}

// The action is moved out first because Hide clears m_action. It runs last so that it may call
// Show for another target; hiding afterwards would cancel that new ring.
void PointerRing::Tapped() {
  auto action = std::move(m_action);
  m_action = nullptr;
  Hide();
  if (action) action();
}

void PointerRing::LateUpdate() {
  if (!m_showing) return;
  RectTransform* self = gameObject()->GetComponent<RectTransform>();
  RectTransform* target = m_target.get();
  if (!target || !target->laidOut() || !self || !self->laidOut()) return;
  // Sit on the target's centre, wherever it is in the hierarchy.
  const glm::vec2 local = self->CanvasToLocal(target->canvasCenter());
  // The ring is anchored at the middle of this rectangle, so its position is an offset from there:
  // with a centre of (960, 540), a target at (1200, 540) gives (240, 0).
  const glm::vec2 anchorPoint = self->rect().min + self->rect().size * 0.5f;
  m_ring->SetAnchoredPosition(local - anchorPoint);
  // Half the side as corner radius turns the square into a circle. A size of 100 gives 50, and 59
  // for the glow when ringWidth is 6.
  const float r = m_ring->sizeDelta().x * 0.5f;
  if (auto* img = m_ring->gameObject()->GetComponent<UiImage>()) img->cornerRadius = r;
  for (Transform* c : m_ring->transform()->children())
    if (auto* g = c->gameObject()->GetComponent<UiImage>()) g->cornerRadius = r + ringWidth * 1.5f;
}

BG_REGISTER_COMPONENT(PointerRing);

}  // namespace bg
