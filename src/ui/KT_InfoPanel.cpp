#include "ui/KT_InfoPanel.h"

#include "core/DayManager.h"
#include "core/KT_GameHelper.h"
#include "platform/input/input.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/ui_image.h"
#include "services/AudioManager.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_ControllerPanel.h"
#include "ui/KT_SettingPanel.h"
#include "ui/KT_TabletPanel.h"
#include "ui/tablet/KT_TabletStyle.h"

namespace KT {
namespace {

// Beside the HUD's tablet button in the upper right corner.
constexpr glm::vec2 kSettingSize{112, 112}, kSettingPosition{-186, -34};

}  // namespace

void KT_InfoPanel::Awake() {
  Singleton::Awake();
  instance = this;
  GameEvents& events = GameEvents::Get();
  m_Listeners.Listen(events.HudShown, [this](bool shown) { SetActive(shown); });
  m_Listeners.Listen(events.TabletButtonShown, [this](bool shown) {
    if (shown)
      ShowTablet();
    else
      HideTablet();
  });
  // A survivor dealt with some other way takes the ring's reason away with it.
  m_Listeners.Listen(events.SurvivorAtCheck, [this](KT_Survivor* survivor) {
    KT_TabletPanel* tablet = KT_TabletPanel::StoredInstance();
    bg::RectTransform* button = TabletButtonRect();
    if (!survivor && tablet && button && tablet->HintTarget() == button) tablet->ClearHint();
  });
  Build();
}

void KT_InfoPanel::OnDestroy() {
  m_Listeners.Clear();
  if (instance == this) instance = nullptr;
  if (m_Root) bg::Destroy(m_Root.get());
}

void KT_InfoPanel::Build() {
  const KT_TabletStyle& style = KT_TabletStyle::Get();
  bg::GameObject* root = bg::GameObject::Create("InfoPanel");
  m_Root = root;
  auto* canvas = root->AddComponent<bg::Canvas>();
  canvas->sortOrder = 5;
  bg::RectOf(canvas)->Stretch();
  m_CG = root->AddComponent<bg::VisibilityGroup>();

  auto* face = tablet_ui::Box(root->transform(), "SettingButton", {0.05f, 0.06f, 0.08f, 0.72f}, 18);
  face->raycastTarget = true;
  face->outlineWidth = 2;
  face->outlineColor = {1, 1, 1, 0.18f};
  bg::RectOf(face)->Place({1, 1}, kSettingSize, kSettingPosition, glm::vec2(1, 1));
  m_SettingBtn = face->gameObject()->AddComponent<bg::Button>();
  m_SettingBtn->targetGraphic = face;
  auto* gear = tablet_ui::Text(face->transform(), "Icon", "\u2699", 54, bg::TextAlign::MiddleCenter, style.text);
  bg::RectOf(gear)->Place({0.5f, 1}, {80, 64}, {0, -8}, glm::vec2(0.5f, 1));
  auto* label = tablet_ui::Text(face->transform(), "Caption", KT_GameHelper::GetLocalizedText("HUD_SETTINGS"), 20,
                                bg::TextAlign::MiddleCenter, style.text, true);
  bg::RectOf(label)->Place({0.5f, 0}, {kSettingSize.x - 12, 30}, {0, 8}, glm::vec2(0.5f, 0));
  m_SettingBtn->AddListener([] {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("ButtonClick");
    if (KT_SettingPanel* settings = KT_SettingPanel::Instance()) settings->SetActive(true);
  });
}

void KT_InfoPanel::Update() {
  if (!m_Active || !m_TabletShown || !bg::Input::GetButtonDown("Tablet")) return;
  KT_TabletPanel* tablet = KT_TabletPanel::Instance();
  if (tablet && tablet->IsOpen())
    tablet->Close();
  else
    OpenTablet();
}

void KT_InfoPanel::SetActive(bool isActive) {
  m_Active = isActive;
  if (m_CG) m_CG->SetVisible(isActive);
}

void KT_InfoPanel::OpenTablet() {
  if (KT_TabletPanel* tablet = KT_TabletPanel::Instance()) tablet->Open();
}

bg::RectTransform* KT_InfoPanel::TabletButtonRect() const {
  KT_ControllerPanel* hud = KT_ControllerPanel::StoredInstance();
  return hud ? hud->TabletBtnRect() : nullptr;
}

void KT_InfoPanel::ShowTablet() {
  m_TabletShown = true;
  bg::RectTransform* button = TabletButtonRect();
  if (!button) return;
  // On the first day the ring asks for the tablet to judge the survivor at the check; once that
  // survivor has been dealt with some other way there is nothing to ask for.
  const DayManager* days = DayManager::StoredInstance();
  const SurvivorManager* survivors = SurvivorManager::StoredInstance();
  if (days && days->Day() == 1 && !(survivors && survivors->CurrentSurvivor())) return;
  if (KT_TabletPanel* tablet = KT_TabletPanel::Instance(); tablet && !tablet->IsOpen()) tablet->Hint(button, 100 + 40);
}

void KT_InfoPanel::HideTablet() { m_TabletShown = false; }

BG_REGISTER_COMPONENT(KT_InfoPanel);

}  // namespace KT
