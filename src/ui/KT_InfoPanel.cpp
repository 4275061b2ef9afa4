#include "ui/KT_InfoPanel.h"

#include "platform/input/input.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/ui_image.h"
#include "core/KT_GameHelper.h"
#include "services/AudioManager.h"
#include "ui/KT_TabletPanel.h"
#include "ui/tablet/KT_TabletStyle.h"

namespace KT {
namespace {

constexpr float kButton = 112, kMargin = 28;

bg::Button* CornerButton(bg::Transform* parent, const std::string& name, float x, const std::string& caption) {
  const KT_TabletStyle& style = KT_TabletStyle::Get();
  auto* face = tablet_ui::Box(parent, name, {0.05f, 0.06f, 0.08f, 0.72f}, 24);
  face->raycastTarget = true;
  face->outlineWidth = 3;
  face->outlineColor = {1, 1, 1, 0.18f};
  bg::RectOf(face)->Place({0, 1}, {kButton, kButton}, {x, -kMargin}, glm::vec2(0, 1));
  auto* button = face->gameObject()->AddComponent<bg::Button>();
  button->targetGraphic = face;
  auto* label = tablet_ui::Text(face->transform(), "Caption", caption, 20, bg::TextAlign::MiddleCenter, style.text, true);
  bg::RectOf(label)->Place({0.5f, 0}, {kButton - 12, 30}, {0, 8}, glm::vec2(0.5f, 0));
  return button;
}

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

  m_TabletBtn = CornerButton(root->transform(), "TabletButton", kMargin, KT_GameHelper::GetLocalizedText("HUD_TABLET"));
  m_TabletCG = m_TabletBtn->gameObject()->AddComponent<bg::VisibilityGroup>();
  // A tablet drawn in two shapes: the case and its screen.
  auto* device = tablet_ui::Box(m_TabletBtn->transform(), "Icon", style.text, 8);
  bg::RectOf(device)->Place({0.5f, 1}, {62, 48}, {0, -16}, glm::vec2(0.5f, 1));
  auto* screen = tablet_ui::Box(device->transform(), "Screen", style.accent, 4);
  bg::RectOf(screen)->Stretch(6);
  m_TabletBtn->AddListener([this] { OpenTablet(); });

  m_SettingBtn = CornerButton(root->transform(), "SettingButton", kMargin * 1.5f + kButton,
                              KT_GameHelper::GetLocalizedText("HUD_SETTINGS"));
  auto* gear = tablet_ui::Text(m_SettingBtn->transform(), "Icon", "\u2699", 52, bg::TextAlign::MiddleCenter, style.text);
  bg::RectOf(gear)->Place({0.5f, 1}, {70, 60}, {0, -10}, glm::vec2(0.5f, 1));
  m_SettingBtn->AddListener([] {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("ButtonClick");
    // The settings answer their own input action, which the Escape key and the Start button feed too.
    bg::Input::PressButton("Settings");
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

void KT_InfoPanel::ShowTablet() {
  m_TabletShown = true;
  if (m_TabletCG) m_TabletCG->Show();
  if (KT_TabletPanel* tablet = KT_TabletPanel::Instance(); tablet && m_TabletBtn && !tablet->IsOpen())
    tablet->Hint(bg::RectOf(m_TabletBtn.get()), 100 + 40);
}

void KT_InfoPanel::HideTablet() {
  m_TabletShown = false;
  if (m_TabletCG) m_TabletCG->Hide();
  KT_TabletPanel* tablet = KT_TabletPanel::StoredInstance();
  if (tablet && m_TabletBtn && tablet->HintTarget() == bg::RectOf(m_TabletBtn.get())) tablet->ClearHint();
}

BG_REGISTER_COMPONENT(KT_InfoPanel);

}  // namespace KT
