/*
 * Builds a canvas with two corner buttons and keeps their visibility in step with the game's
 * events. HUD and tablet-button events set two separate flags, which control what is drawn and
 * also whether Update listens to the "Tablet" input. Taps and that input end in the same
 * OpenTablet call, while the settings button goes straight to the settings panel. Showing the
 * tablet button can also put a guide ring on it, and the ring is taken away when no survivor is
 * left at the check.
 */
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
#include "ui/KT_LocalizedText.h"
#include "ui/KT_SettingPanel.h"
#include "ui/KT_TabletPanel.h"
#include "ui/tablet/KT_TabletStyle.h"

namespace KT {
namespace {

// The upper right corner: the tablet button in the corner, the settings button beside it.
constexpr glm::vec2 kTabletSize{130, 120}, kTabletPosition{-36, -30};
// Positions run from the parent's upper right corner to the button's own. The tablet button ends
// 36 + 130 = 166 units in from the right, so starting at 186 leaves a gap of 20; widening the
// tablet button means moving this one too.
constexpr glm::vec2 kSettingSize{112, 112}, kSettingPosition{-186, -34};

// The upper right corner serves as both anchor and pivot, so negative positions move the button
// left and down into the screen. The caption label is created empty because Bind supplies its text
// from the key; it sits in a strip 32 high, 8 above the bottom edge.
bg::Button* CornerButton(bg::Transform* parent, const std::string& name, glm::vec2 size, glm::vec2 position,
                         const std::string& captionKey) {
  const KT_TabletStyle& style = KT_TabletStyle::Get();
  auto* face = tablet_ui::Box(parent, name, {0.05f, 0.06f, 0.08f, 0.72f}, 18);
  face->raycastTarget = true;
  face->outlineWidth = 2;
  face->outlineColor = {1, 1, 1, 0.18f};
  bg::RectOf(face)->Place({1, 1}, size, position, glm::vec2(1, 1));
  auto* button = face->gameObject()->AddComponent<bg::Button>();
  button->targetGraphic = face;
  auto* label = tablet_ui::Text(face->transform(), "Caption", "", 22, bg::TextAlign::MiddleCenter, style.text, true);
  KT_LocalizedText::Bind(label, captionKey);
  bg::RectOf(label)->Place({0.5f, 0}, {size.x - 12, 32}, {0, 8}, glm::vec2(0.5f, 0));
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
  // A survivor dealt with some other way takes the ring's reason away with it.
  m_Listeners.Listen(events.SurvivorAtCheck, [this](KT_Survivor* survivor) {
    KT_TabletPanel* tablet = KT_TabletPanel::StoredInstance();
    bg::RectTransform* button = TabletButtonRect();
    // Only a ring aimed at this panel's own button is cleared, so a hint pointing at something
    // else stays. The event with a survivor present changes nothing.
    if (!survivor && tablet && button && tablet->HintTarget() == button) tablet->ClearHint();
  });
  Build();
}

// The canvas root is created without a parent, apart from this component's object, so it has to be
// destroyed here. The listeners capture this and are dropped first. The static pointer is reset
// only if it still names this panel, which keeps the pointer of a newer one that has replaced it.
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

  m_TabletBtn = CornerButton(root->transform(), "TabletButton", kTabletSize, kTabletPosition,
                             "HUD_TABLET");
  // A group of its own lets the tablet button be hidden while the settings button stays; m_CG on
  // the root covers both.
  m_TabletCG = m_TabletBtn->gameObject()->AddComponent<bg::VisibilityGroup>();
  // A tablet drawn in two shapes: the case and its screen.
  auto* device = tablet_ui::Box(m_TabletBtn->transform(), "Icon", style.text, 8);
  // In the 120-high button the icon takes 14 to 68 from the top and the caption 80 to 112, so they
  // stay clear of each other.
  bg::RectOf(device)->Place({0.5f, 1}, {70, 54}, {0, -14}, glm::vec2(0.5f, 1));
  auto* screen = tablet_ui::Box(device->transform(), "Screen", style.accent, 4);
  bg::RectOf(screen)->Stretch(6);
  m_TabletBtn->AddListener([this] { OpenTablet(); });

  m_SettingBtn = CornerButton(root->transform(), "SettingButton", kSettingSize, kSettingPosition,
                              "HUD_SETTINGS");
  auto* gear = tablet_ui::Text(m_SettingBtn->transform(), "Icon", "\u2699", 54, bg::TextAlign::MiddleCenter, style.text);
  bg::RectOf(gear)->Place({0.5f, 1}, {80, 64}, {0, -8}, glm::vec2(0.5f, 1));
  m_SettingBtn->AddListener([] {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("ButtonClick");
    if (KT_SettingPanel* settings = KT_SettingPanel::Instance()) settings->SetActive(true);
  });
}

// The input works only while both the HUD and the tablet button are shown, and then it toggles: an
// open tablet closes, otherwise it opens just as a tap would.
void KT_InfoPanel::Update() {
  if (!m_Active || !m_TabletShown || !bg::Input::GetButtonDown("Tablet")) return;
  KT_TabletPanel* tablet = KT_TabletPanel::Instance();
  if (tablet && tablet->IsOpen())
    tablet->Close();
  else
    OpenTablet();
}

// m_TabletShown is left alone, so a tablet button hidden earlier is still hidden when the HUD
// comes back.
void KT_InfoPanel::SetActive(bool isActive) {
  m_Active = isActive;
  if (m_CG) m_CG->SetVisible(isActive);
}

void KT_InfoPanel::OpenTablet() {
  if (KT_TabletPanel* tablet = KT_TabletPanel::Instance()) tablet->Open();
}

bg::RectTransform* KT_InfoPanel::TabletButtonRect() const {
  return m_TabletBtn ? bg::RectOf(m_TabletBtn.get()) : nullptr;
}

void KT_InfoPanel::ShowTablet() {
  m_TabletShown = true;
  if (m_TabletCG) m_TabletCG->Show();
  bg::RectTransform* button = TabletButtonRect();
  if (!button) return;
  // On the first day the ring asks for the tablet to judge the survivor at the check; once that
  // survivor has been dealt with some other way there is nothing to ask for.
  const DayManager* days = DayManager::StoredInstance();
  const SurvivorManager* survivors = SurvivorManager::StoredInstance();
  // On day 1 a missing survivor manager counts as nobody at the check: the button is shown, but
  // without the ring. On other days the survivor is not considered.
  if (days && days->Day() == 1 && !(survivors && survivors->CurrentSurvivor())) return;
  if (KT_TabletPanel* tablet = KT_TabletPanel::Instance(); tablet && !tablet->IsOpen()) tablet->Hint(button, 100 + 40);
}

// Clearing the flag also switches off the input in Update. A tablet that is already open is not
// closed here.
void KT_InfoPanel::HideTablet() {
  m_TabletShown = false;
  if (m_TabletCG) m_TabletCG->Hide();
}

BG_REGISTER_COMPONENT(KT_InfoPanel);

}  // namespace KT
