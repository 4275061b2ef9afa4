/*
 * Builds the cart's overlay in code and shows it according to the last GoodsCartDriven event.
 * Awake builds first and listens afterwards, so the widgets exist when an event comes in.
 * SetActive shows the overlay and switches the walking controls the opposite way, with m_Driving
 * holding the last state so that a repeated event does not switch them again.
 */
#include "ui/base/KT_GoodsCartPanel.h"

#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"
#include "platform/scene/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls/joystick.h"
#include "platform/ui/controls/look_pad.h"
#include "platform/ui/controls/touch_button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/ui_image.h"
#include "player/KT_MoveControls.h"
#include "ui/base/BaseUi.h"
#include "ui/KT_LocalizedText.h"

namespace KT {

using namespace baseui;

void KT_GoodsCartPanel::Awake() {
  Singleton::Awake();
  Build();
  m_Listeners.Listen(GameEvents::Get().GoodsCartDriven, [this](bool driving) { SetActive(driving); });
}

void KT_GoodsCartPanel::Build() {
  // A canvas is added only when no parent brings one, so the panel works both on its own and
  // inside another UI.
  if (!gameObject()->GetComponentInParent<bg::Canvas>()) gameObject()->AddComponent<bg::Canvas>();
  bg::RectOf(this)->Stretch();
  bg::VisibilityGroup* cg = Group(transform(), "Cart Controls");
  m_CG = cg;
  const bg::UiTheme& theme = bg::UiTheme::Get();
  bg::UiImage* back = Box(cg->transform(), "Back", theme.panel, 16);
  back->raycastTarget = false;
  bg::RectOf(back)->Place({0.5f, 0}, {760, 90}, {0, 40}, glm::vec2(0.5f, 0));
  bg::Label* hint = KT_LocalizedText::Bind(
      Text(back->transform(), "Hint", "", 28, static_cast<int>(bg::TextAlign::MiddleCenter)), "BASE_CART_HINT");
  bg::RectOf(hint)->Stretch(10);

  // The cart's own controls: the HUD is hidden while driving. A look pad for the head, a stick
  // that drives and steers, and a button to get out.
  bg::UiImage* padArea = Box(cg->transform(), "CartTouchPad", {0, 0, 0, 0}, 0);
  // Anchored to fractions of the parent with no extra size: on a 1000 by 1000 parent the pad runs
  // from 420 to 1000 across and from 150 to 800 in height. Its image is fully transparent and
  // serves as the touch area.
  bg::RectOf(padArea)->SetAnchors({0.42f, 0.15f}, {1.0f, 0.8f});
  bg::RectOf(padArea)->SetSizeDelta({0, 0});
  auto* pad = padArea->gameObject()->AddComponent<bg::LookPad>();
  // The controls are tied to their input by these names alone, so a rename has to be matched
  // wherever the axes are read.
  pad->axisX = "CartMouseX";
  pad->axisY = "CartMouseY";
  bg::UiImage* area = Box(cg->transform(), "CartStick", {0, 0, 0, 0}, 0);
  bg::RectOf(area)->Place({0, 0}, {360, 360}, {60, 60}, glm::vec2(0, 0));
  auto* stick = area->gameObject()->AddComponent<bg::Joystick>();
  stick->axisX = "CartHor";
  stick->axisY = "CartVer";
  // A corner radius of half the size makes a circle: 144 for the 288 base, 60 for the 120 knob, 65
  // for the 130 exit button. Base and knob ignore touches, so these reach the stick area behind
  // them.
  bg::UiImage* base = Box(area->transform(), "Base", {0, 0, 0, 0.35f}, 144);
  base->outlineWidth = 3;
  base->outlineColor = theme.panelOutline;
  base->raycastTarget = false;
  bg::RectOf(base)->Place({0.5f, 0.5f}, glm::vec2(288));
  bg::UiImage* knob = Box(base->transform(), "Stick", {1, 1, 1, 0.85f}, 60);
  knob->raycastTarget = false;
  bg::RectOf(knob)->Place({0.5f, 0.5f}, glm::vec2(120));
  stick->base = bg::RectOf(base);
  stick->stick = bg::RectOf(knob);
  bg::UiImage* out = Box(cg->transform(), "OutCart", {0, 0, 0, 0.4f}, 65);
  out->outlineWidth = 3;
  out->outlineColor = theme.accent;
  bg::RectOf(out)->Place({1, 0}, glm::vec2(130), {-90, 230}, glm::vec2(1, 0));
  auto* button = out->gameObject()->AddComponent<bg::TouchButton>();
  button->controlName = "OutCart";
  bg::Label* caption = KT_LocalizedText::Bind(Text(out->transform(), "Caption", "", 26,
                            static_cast<int>(bg::TextAlign::MiddleCenter)), "BASE_CART_OUT", "<b>{}</b>");
  bg::RectOf(caption)->Stretch();
  cg->SetVisible(false);
}

void KT_GoodsCartPanel::SetActive(bool isActive) {
  if (m_CG) m_CG->SetVisible(isActive);
  // When the state has not changed, the walking controls are left alone; a first call with false,
  // for instance, does not switch on controls that something else had hidden.
  if (isActive == m_Driving) return;
  m_Driving = isActive;
  // The walking controls give way to the cart's own while driving, and come back after.
  for (KT_MoveControls* walking : bg::FindObjectsOfType<KT_MoveControls>(true)) walking->gameObject()->SetActive(!isActive);
}

bool KT_GoodsCartPanel::IsActive() const { return m_CG && m_CG->visible(); }

BG_REGISTER_COMPONENT(KT_GoodsCartPanel);

}  // namespace KT
