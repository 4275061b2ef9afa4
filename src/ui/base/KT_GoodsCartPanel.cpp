#include "ui/base/KT_GoodsCartPanel.h"

#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/ui_image.h"
#include "ui/base/BaseUi.h"

namespace KT {

using namespace baseui;

void KT_GoodsCartPanel::Awake() {
  Singleton::Awake();
  Build();
  m_Listeners.Listen(GameEvents::Get().GoodsCartDriven, [this](bool driving) { SetActive(driving); });
}

void KT_GoodsCartPanel::Build() {
  if (!gameObject()->GetComponentInParent<bg::Canvas>()) gameObject()->AddComponent<bg::Canvas>();
  bg::RectOf(this)->Stretch();
  bg::VisibilityGroup* cg = Group(transform(), "Cart Controls");
  m_CG = cg;
  const bg::UiTheme& theme = bg::UiTheme::Get();
  bg::UiImage* back = Box(cg->transform(), "Back", theme.panel, 16);
  back->raycastTarget = false;
  bg::RectOf(back)->Place({0.5f, 0}, {760, 90}, {0, 40}, glm::vec2(0.5f, 0));
  bg::Label* hint = Text(back->transform(), "Hint", Loc("BASE_CART_HINT"), 28, static_cast<int>(bg::TextAlign::MiddleCenter));
  bg::RectOf(hint)->Stretch(10);
  SetActive(false);
}

void KT_GoodsCartPanel::SetActive(bool isActive) {
  if (m_CG) m_CG->SetVisible(isActive);
}

bool KT_GoodsCartPanel::IsActive() const { return m_CG && m_CG->visible(); }

BG_REGISTER_COMPONENT(KT_GoodsCartPanel);

}  // namespace KT
