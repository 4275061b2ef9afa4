/*
 * Builds the main menu's widgets in code and passes the player's choices on to the KT_StartMenu of
 * the same object. Awake creates the widgets and leaves the confirm box and the network notice
 * hidden; Start then fits the buttons to whether a save exists. With a save, New Game goes through
 * the confirm box first, and both ways meet in StartNewGame.
 */
#include "ui/KT_MainMenuPanel.h"

#include "core/KT_GameHelper.h"
#include "core/KT_StartMenu.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/ui_image.h"
#include "ui/KT_MenuWidgets.h"
#include "ui/KT_SettingPanel.h"

namespace KT {

void KT_MainMenuPanel::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Title", m_Title);
  v.Field("m_SubtitleKey", m_SubtitleKey);
  v.Field("m_NetworkTipsSeconds", m_NetworkTipsSeconds);
}

// Looked up at each use and not kept, so the callers test for null; on an object without a
// KT_StartMenu a choice does nothing.
KT_StartMenu* KT_MainMenuPanel::Menu() const { return gameObject()->GetComponent<KT_StartMenu>(); }

void KT_MainMenuPanel::Awake() {
  instance = this;
  // A canvas is added only when the search through the parents finds none, so the panel can also
  // sit inside an existing one.
  if (!gameObject()->GetComponentInParent<bg::Canvas>()) gameObject()->AddComponent<bg::Canvas>();
  bg::RectOf(this)->Stretch();
  const bg::UiTheme& theme = bg::UiTheme::Get();
  bg::Transform* t = transform();

  auto* back = menu::Rounded(t, "Backdrop", {0.10f, 0.11f, 0.10f, 1}, 0);
  bg::RectOf(back)->Stretch();
  auto* band = menu::Rounded(t, "Band", {0.72f, 0.20f, 0.16f, 1}, 0);
  bg::RectOf(band)->SetAnchors({0, 0.70f}, {1, 0.715f});
  bg::RectOf(band)->SetSizeDelta({0, 0});
  bg::Label* title = menu::Text(t, "Title", "<b>" + m_Title + "</b>", 120, theme.text);
  title->shadow = true;
  bg::RectOf(title)->Place({0.5f, 0.83f}, {1600, 160});
  bg::Label* sub = menu::KeyText(t, "Subtitle", m_SubtitleKey, 36, theme.textDim);
  bg::RectOf(sub)->Place({0.5f, 0.645f}, {1600, 60});

  m_ContinueBtn = menu::KeyButton(t, "Continue", "MENU_CONTINUE", true, 46);
  // The three buttons are 110 high and 135 apart (20, -115, -250), which leaves 25 between
  // neighbours.
  bg::RectOf(m_ContinueBtn)->Place({0.5f, 0.5f}, {560, 110}, {0, 20});
  m_ContinueBtn->AddListener([this] {
    if (KT_StartMenu* m = Menu()) m->Continue();
  });
  m_NewGameBtn = menu::KeyButton(t, "New Game", "MENU_NEW_GAME", false, 46);
  bg::RectOf(m_NewGameBtn)->Place({0.5f, 0.5f}, {560, 110}, {0, -115});
  m_NewGameBtn->AddListener([this] { OnNewGame(); });
  m_SettingBtn = menu::KeyButton(t, "Settings", "MENU_SETTINGS", false, 46);
  bg::RectOf(m_SettingBtn)->Place({0.5f, 0.5f}, {560, 110}, {0, -250});
  m_SettingBtn->AddListener([] {
    if (KT_SettingPanel* s = KT_SettingPanel::Instance()) s->SetActive(true);
  });

  // Asked before a new game starts over a saved one.
  auto* confirmRoot = menu::Rounded(t, "New Game Confirm", {0, 0, 0, 0.6f}, 0);
  bg::RectOf(confirmRoot)->Stretch();
  m_Confirm = confirmRoot->gameObject()->AddComponent<bg::VisibilityGroup>();
  bg::UiImage* box = menu::Panel(confirmRoot->transform(), "Confirm Panel");
  bg::RectOf(box)->Place({0.5f, 0.5f}, {1000, 440});
  bg::Label* ask = menu::KeyText(box->transform(), "Confirm Text", "MENU_NEW_GAME_CONFIRM", 38, theme.text);
  bg::RectOf(ask)->Place({0.5f, 0.5f}, {880, 220}, {0, 70});
  bg::Button* yes = menu::KeyButton(box->transform(), "Confirm New Game", "MENU_NEW_GAME_YES", true, 34);
  bg::RectOf(yes)->Place({0.5f, 0.5f}, {400, 96}, {-215, -130});
  // Goes straight to StartNewGame. By way of OnNewGame it would find the save still there and open
  // this box again.
  yes->AddListener([this] {
    m_Confirm->Hide();
    StartNewGame();
  });
  bg::Button* no = menu::KeyButton(box->transform(), "Keep Save", "MENU_NEW_GAME_NO", false, 34);
  bg::RectOf(no)->Place({0.5f, 0.5f}, {400, 96}, {215, -130});
  no->AddListener([this] { m_Confirm->Hide(); });
  m_Confirm->Hide();

  // The network notice: a strip over the lower edge, shown for a few seconds.
  bg::UiImage* tips = menu::Panel(t, "Network Notice");
  bg::RectOf(tips)->Place({0.5f, 0.0f}, {1300, 150}, {0, 120});
  bg::Label* tipsText = menu::KeyText(tips->transform(), "Network Notice Text", "MAINMENU_NETWORK_TIPS", 34, theme.text);
  bg::RectOf(tipsText)->Stretch(16);
  NetworkPanel = tips->gameObject()->AddComponent<bg::VisibilityGroup>();
  NetworkPanel->Hide();
}

void KT_MainMenuPanel::Start() {
  // Continue is offered only while a game is saved; without it New Game is the first choice.
  const bool saved = KT_StartMenu::HasSave();
  m_ContinueBtn->gameObject()->SetActive(saved);
  if (!saved) {
    const bg::UiTheme& theme = bg::UiTheme::Get();
    // New Game was built as a plain button, so the look KeyButton gives an accent button is put on
    // by hand: accent face, no outline, accent caption. The caption is found by the child name
    // "Caption" that KeyButton uses; with another name there, its colour would stay as it was.
    m_NewGameBtn->gameObject()->GetComponent<bg::UiImage>()->color = theme.accent;
    m_NewGameBtn->gameObject()->GetComponent<bg::UiImage>()->outlineWidth = 0;
    if (bg::Transform* c = m_NewGameBtn->transform()->Find("Caption"))
      c->gameObject()->GetComponent<bg::Label>()->color = theme.accentText;
  }
}

void KT_MainMenuPanel::OnDestroy() {
  // Cleared only while it still points here, so a panel destroyed after a newer one has woken does
  // not wipe the newer one's pointer.
  if (instance == this) instance = nullptr;
}

void KT_MainMenuPanel::OnNewGame() {
  if (KT_StartMenu::HasSave()) {
    m_Confirm->Show();
    return;
  }
  StartNewGame();
}

void KT_MainMenuPanel::StartNewGame() {
  if (KT_StartMenu* m = Menu()) m->NewGame();
}

void KT_MainMenuPanel::LoadGame() {
  if (KT_StartMenu* m = Menu()) m->Play();
}

void KT_MainMenuPanel::showNetworkTips() {
  // Null until Awake has built the notice; a call before that is dropped.
  if (!NetworkPanel) return;
  NetworkPanel->Show();
  // A timer left from an earlier call would hide the notice too soon. Shown at 0 s and again at 2
  // s with the default of 3 s, it goes at 5 s and not at 3 s.
  m_NetworkTimer.Cancel();
  m_NetworkTimer = KT_GameHelper::DelayEvent(m_NetworkTipsSeconds, [this] { NetworkPanel->Hide(); }, this);
}

bool KT_MainMenuPanel::confirmShown() const { return m_Confirm && m_Confirm->visible(); }

bool KT_MainMenuPanel::networkTipsShown() const { return NetworkPanel && NetworkPanel->visible(); }

BG_REGISTER_COMPONENT(KT_MainMenuPanel);

}  // namespace KT
