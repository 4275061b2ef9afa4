/*
 * Builds a ring, dot, arrow and distance label in code, then leaves moving and turning them to the
 * engine's bg::TargetIcon. Build runs from Awake or SetTarget, whichever comes first, and
 * m_ShowIcon keeps the wanted visibility until the engine icon exists. After that LateUpdate has
 * only the distance text to keep current.
 */
#include "ui/KT_TargetIcon.h"

#include <cmath>

#include "platform/render/camera.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/hud/target_icon.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/ui_image.h"
#include "ui/KT_HudLayout.h"

namespace KT {

void KT_TargetIcon::Awake() { Build(); }

// A bright ring with a dot, an arrow that points out when pinned, and the distance below.
void KT_TargetIcon::Build() {
  // Both callers may arrive here, so the second must leave early or the parts would be added
  // twice.
  if (m_Icon) return;
  const bg::UiTheme& theme = bg::UiTheme::Get();
  m_Rect = bg::RectOf(this);
  m_Rect->Place({0.5f, 0.5f}, {56, 56});
  auto* ring = gameObject()->AddComponent<bg::UiImage>();
  ring->color = glm::vec4(0, 0, 0, 0.35f);
  // Half of the 56-unit side, which rounds the square into a circle; the dot does the same with 9
  // of 18.
  ring->cornerRadius = 28;
  ring->outlineWidth = 5;
  ring->outlineColor = theme.ring;
  ring->raycastTarget = false;
  bg::UiImage* dot = HudPlate(transform(), "Dot", theme.ring, 9);
  dot->raycastTarget = false;
  bg::RectOf(dot)->Place({0.5f, 0.5f}, {18, 18});
  bg::UiImage* arrow = HudPlate(transform(), "Arrow", theme.ring, 3);
  arrow->raycastTarget = false;
  // Pivot below the arrow: turning the element swings it around the ring.
  bg::RectOf(arrow)->Place({0.5f, 0.5f}, {16, 22}, {0, 0}, glm::vec2(0.5f, -1.6f));
  m_Distance = HudLabel(transform(), "Distance", 24, theme.text);
  m_Distance->settings.wrap = false;
  bg::RectOf(m_Distance.get())->Place({0.5f, 0}, {120, 30}, {0, -6}, glm::vec2(0.5f, 1));
  m_Icon = gameObject()->AddComponent<bg::TargetIcon>();
  m_Icon->arrow = bg::RectOf(arrow);
  m_Icon->targetOffset = glm::vec3(0, 1.0f, 0);
  // The camera is looked up on each call and not captured, so a change of main camera is followed.
  m_Icon->viewProjection = [] {
    bg::Camera* cam = bg::Camera::Main();
    return cam ? cam->ProjectionMatrix(cam->aspect()) * cam->ViewMatrix() : glm::mat4(1);
  };
  m_Icon->SetShowIcon(m_ShowIcon);
}

void KT_TargetIcon::SetTarget(bg::Transform* target) {
  m_TargetTrans = target;
  Build();
  m_Icon->SetTarget(target);
  SetShowIcon(true);
}

void KT_TargetIcon::SetShowIcon(bool show) {
  m_ShowIcon = show;
  if (m_Icon) m_Icon->SetShowIcon(show);
}

glm::vec2 KT_TargetIcon::anchoredPosition() const { return m_Icon ? m_Icon->placement().position : glm::vec2(0); }
bool KT_TargetIcon::onScreen() const { return m_Icon && m_Icon->placement().onScreen; }

void KT_TargetIcon::LateUpdate() {
  if (!m_ShowIcon || !m_TargetTrans || !m_Distance) return;
  bg::Camera* cam = bg::Camera::Main();
  if (!cam) return;
  const int metres = static_cast<int>(std::lround(glm::distance(cam->transform()->position(), m_TargetTrans->position())));
  // The text is rebuilt only when the rounded figure changes: 11.6 and 12.4 both give 12. The
  // initial -1 matches no distance, so the first one is written.
  if (metres == m_ShownMetres) return;
  m_ShownMetres = metres;
  m_Distance->text = std::to_string(metres) + " m";
}

BG_REGISTER_COMPONENT(KT_TargetIcon);

}  // namespace KT
