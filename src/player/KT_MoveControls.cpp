/*
 * Builds the touch controls in Awake and keeps their lit state current in LateUpdate. A
 * transparent look pad goes in first, then the move stick, then one round button for each
 * ButtonSpec. A spec's name serves twice: as the control name of its button and as the key by
 * which IsLit asks the HUD for the toggle's state. m_Built links the two phases by holding each
 * name with its ring.
 */
#include "player/KT_MoveControls.h"

#include "core/KT_GameHelper.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls/joystick.h"
#include "platform/ui/controls/look_pad.h"
#include "platform/ui/controls/touch_button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets/ui_image.h"
#include "platform/ui/widgets/label.h"
#include "ui/KT_ControllerPanel.h"

namespace KT {
namespace {

// Callers pass half the side as the radius, which turns the square image into a circle.
bg::UiImage* Round(bg::Transform* parent, const std::string& name, glm::vec4 color, float radius) {
  auto* img = bg::GameObject::Create(name, parent)->AddComponent<bg::UiImage>();
  img->color = color;
  img->cornerRadius = radius;
  return img;
}

// Which lit state a button shows: sprint, crouch and zoom are toggles the body keeps.
bool IsLit(const std::string& name) {
  KT_ControllerPanel* hud = KT_ControllerPanel::StoredInstance();
  if (!hud) return false;
  // A name that matches no button type gives an empty optional and stays unlit, as do button types
  // other than the three toggles.
  const std::optional<ETCButtonType> type = bg::EnumFromName<ETCButtonType>(name);
  if (!type || (*type != ETCButtonType::Sprint && *type != ETCButtonType::Crouch && *type != ETCButtonType::Zoom))
    return false;
  return hud->BtnHL(*type);
}

}  // namespace

void KT_MoveControls::ButtonSpec::VisitFields(bg::FieldVisitor& v) {
  v.Field("name", name);
  v.Field("caption", caption);
  v.Field("position", position);
  v.Field("size", size);
}

void KT_MoveControls::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_StickPosition", m_StickPosition);
  v.Field("m_StickSize", m_StickSize);
  v.Field("m_LookPadMin", m_LookPadMin);
  v.Field("m_LookPadMax", m_LookPadMax);
  v.Field("m_LookSensitivity", m_LookSensitivity);
  v.Field("m_Buttons", m_Buttons);
  v.Field("m_Idle", m_Idle);
  v.Field("m_Lit", m_Lit);
}

void KT_MoveControls::Awake() {
  // The controls need a canvas above them, so one is added here when no parent has it, before the
  // root rect is fetched and stretched.
  if (!gameObject()->GetComponentInParent<bg::Canvas>()) gameObject()->AddComponent<bg::Canvas>();
  bg::RectTransform* root = bg::RectOf(this);
  root->Stretch();
  bg::Transform* t = transform();

  // The look pad first, so the buttons above it take their touches first.
  bg::UiImage* padArea = bg::GameObject::Create("TouchPad", t)->AddComponent<bg::UiImage>();
  // Alpha 0 keeps the image invisible while it still gives the pad an area to touch.
  padArea->color = glm::vec4(0);
  bg::RectOf(padArea)->SetAnchors(m_LookPadMin, m_LookPadMax);
  // With no extra size the pad fills its anchors exactly: by default from 45% of the width to the
  // right edge, and up to 85% of the height.
  bg::RectOf(padArea)->SetSizeDelta({0, 0});
  auto* pad = padArea->gameObject()->AddComponent<bg::LookPad>();
  pad->sensitivity = m_LookSensitivity;
  pad->swipeIn = true;

  bg::UiImage* area = bg::GameObject::Create("MoveStick", t)->AddComponent<bg::UiImage>();
  area->color = glm::vec4(0);
  bg::RectOf(area)->Place({0, 0}, {m_StickSize, m_StickSize}, m_StickPosition, glm::vec2(0, 0));
  auto* stick = area->gameObject()->AddComponent<bg::Joystick>();
  // For a stick size of 300 the base is 240 wide with a radius of 120, and the knob below is 102
  // wide with a radius of 51.
  bg::UiImage* base = Round(area->transform(), "Base", {0, 0, 0, 0.35f}, m_StickSize * 0.4f);
  base->outlineWidth = 3;
  base->outlineColor = m_Idle;
  // Base and knob ignore raycasts, so a touch on them reaches the area image that carries the
  // Joystick.
  base->raycastTarget = false;
  bg::RectOf(base)->Place({0.5f, 0.5f}, glm::vec2(m_StickSize * 0.8f));
  bg::UiImage* knob = Round(base->transform(), "Stick", {1, 1, 1, 0.85f}, m_StickSize * 0.17f);
  knob->raycastTarget = false;
  bg::RectOf(knob)->Place({0.5f, 0.5f}, glm::vec2(m_StickSize * 0.34f));
  stick->base = bg::RectOf(base);
  stick->stick = bg::RectOf(knob);

  const bg::UiTheme& theme = bg::UiTheme::Get();
  for (const ButtonSpec& spec : m_Buttons) {
    bg::UiImage* ring = Round(t, spec.name, {0, 0, 0, 0.40f}, spec.size * 0.5f);
    ring->outlineWidth = 3;
    ring->outlineColor = m_Idle;
    // Anchor and pivot both sit in the lower right corner, so a button moves into the screen with
    // a negative x.
    bg::RectOf(ring)->Place({1, 0}, glm::vec2(spec.size), spec.position, glm::vec2(1, 0));
    auto* button = ring->gameObject()->AddComponent<bg::TouchButton>();
    button->controlName = spec.name;
    auto* label = bg::GameObject::Create("Caption", ring->transform())->AddComponent<bg::Label>();
    // An empty caption falls back to the control's name as the localisation key.
    label->text = "<b>" + KT_GameHelper::GetLocalizedText(spec.caption.empty() ? spec.name : spec.caption) + "</b>";
    label->settings.fontSize = spec.size * 0.2f;
    label->settings.align = bg::TextAlign::MiddleCenter;
    label->color = theme.text;
    bg::RectOf(label)->Stretch();
    // These are plain pointers to children of this transform, so a ring must not be destroyed on
    // its own while LateUpdate still runs.
    m_Built.push_back({spec.name, ring->gameObject()});
  }
}

void KT_MoveControls::LateUpdate() {
  for (Built& b : m_Built)
    if (auto* face = b.ring->GetComponent<bg::UiImage>()) face->outlineColor = IsLit(b.name) ? m_Lit : m_Idle;
}

BG_REGISTER_COMPONENT(KT_MoveControls);

}  // namespace KT
