/*
 * Builds and runs the settings panel: sliders for music, effects and look sensitivity, buttons for
 * quality and language, and the way out of a game in progress. One instance is kept, and later
 * ones destroy themselves. What the player changes takes effect at once, while Refresh and
 * RefreshChoices carry the current values back into the widgets. The buttons and the Settings
 * control open and close the panel through SetActive, which also stops and restarts game time.
 */
#include "ui/KT_SettingPanel.h"

#include <cmath>
#include <cstdio>

#include "core/KT_GameHelper.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/text/string_table.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/slider.h"
#include "platform/ui/widgets/ui_image.h"
#include "services/AutoQualitySettingsManager.h"
#include "ui/KT_LoadingPanel.h"
#include "ui/KT_MenuWidgets.h"
#include "ui/KT_TabletPanel.h"

namespace KT {

namespace {
// Over the game's panels and the menu, under the loading screen.
constexpr int kSettingsSortOrder = 900;
constexpr const char* kQualityKeys[3] = {"QUALITY_LOW", "QUALITY_MEDIUM", "QUALITY_HIGH"};
constexpr const char* kQualityNames[3] = {"Quality Low", "Quality Medium", "Quality High"};

const bg::UiTheme& T() { return bg::UiTheme::Get(); }

// Gives a button the chosen or the plain look by its face and caption colours. The outline is not
// touched, so a chosen button keeps the one it was built with.
void Mark(bg::Button* b, bool on) {
  if (!b) return;
  if (auto* face = b->gameObject()->GetComponent<bg::UiImage>()) face->color = on ? T().accent : T().raised;
  if (bg::Transform* c = b->transform()->Find("Caption"))
    if (auto* l = c->gameObject()->GetComponent<bg::Label>()) l->color = on ? T().accentText : T().text;
}
}  // namespace

void KT_SettingPanel::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_VolumeRange", m_VolumeRange);
  v.Field("m_SensitivityRange", m_SensitivityRange);
  v.Field("m_MenuScene", m_MenuScene);
  v.Field("m_GameScene", m_GameScene);
  v.Field("m_Languages", m_Languages);
  v.Field("m_LanguageNames", m_LanguageNames);
}

std::string KT_SettingPanel::VolumeText(float value) {
  // Cut, not rounded: 0.999 is not yet 100. The small bias keeps 0.29 (0.28999...) at 29.
  return std::to_string(static_cast<int>(std::floor(value * 100.0f + 1e-4f)));
}

std::string KT_SettingPanel::SensitivityText(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(value));
  return buf;
}

void KT_SettingPanel::Awake() {
  // The panel that is already stored wins. This one returns before Build, so its widgets stay
  // null; m_Duplicate makes Start, Update, SetActive and OnDestroy leave them alone until the
  // object is gone.
  if (KT_SettingPanel* kept = StoredInstance(); kept && kept != this) {
    m_Duplicate = true;
    bg::Destroy(gameObject());
    return;
  }
  Singleton::Awake();
  // Only a panel at the root is kept across scene loads; one under a parent shares the parent's
  // life.
  if (!transform()->parent()) bg::DontDestroyOnLoad(gameObject());
  Build();
  m_CG->Hide();
  // The marks follow a language chosen anywhere, not only with this panel's buttons.
  m_LanguageToken = bg::StringTables::onLanguageChanged().Subscribe([this] { RefreshChoices(); });
}

void KT_SettingPanel::OnDestroy() {
  // A duplicate left Awake before subscribing and cannot have paused play, so it has nothing to
  // undo.
  if (m_Duplicate) return;
  bg::StringTables::onLanguageChanged().Unsubscribe(m_LanguageToken);
  // The time scale is global: a panel destroyed while open in play would leave it at 0.
  ResumePlay();
}

void KT_SettingPanel::Start() {
  if (!m_Duplicate) Refresh();
}

// Lays a caption, a slider and a number side by side at height y. The slider is returned and the
// number's label comes back through value, for the listeners and Refresh to write.
bg::Slider* KT_SettingPanel::SliderRow(bg::Transform* parent, const std::string& name, const std::string& key, float y,
                                       glm::vec2 range, bg::Label*& value) {
  bg::Label* caption = menu::KeyText(parent, name + " Caption", key, 38, T().text, bg::TextAlign::MiddleLeft);
  bg::RectOf(caption)->Place({0.5f, 0.5f}, {400, 70}, {-360, y});
  bg::Slider* slider = menu::MakeSlider(parent, name, range.x, range.y);
  bg::RectOf(slider)->Place({0.5f, 0.5f}, {480, 18}, {120, y});
  value = menu::Text(parent, name + " Value", "", 38, T().text, bg::TextAlign::MiddleRight);
  bg::RectOf(value)->Place({0.5f, 0.5f}, {120, 70}, {470, y});
  return slider;
}

void KT_SettingPanel::Build() {
  auto* canvas = gameObject()->GetComponent<bg::Canvas>();
  if (!canvas) canvas = gameObject()->AddComponent<bg::Canvas>();
  canvas->sortOrder = kSettingsSortOrder;
  bg::RectOf(this)->Stretch();
  m_CG = gameObject()->AddComponent<bg::VisibilityGroup>();
  bg::Transform* t = transform();

  // A dim veil over whatever is behind takes stray touches.
  auto* veil = menu::Rounded(t, "Settings Veil", {0, 0, 0, 0.55f}, 0);
  bg::RectOf(veil)->Stretch();
  bg::UiImage* panel = menu::Panel(t, "Settings Panel");
  bg::RectOf(panel)->Place({0.5f, 0.5f}, {1240, 920});
  bg::Transform* p = panel->transform();

  bg::Label* title = menu::KeyText(p, "Settings Title", "SETTINGS_TITLE", 56, T().text, bg::TextAlign::MiddleCenter, "<b>{}</b>");
  bg::RectOf(title)->Place({0.5f, 0.5f}, {900, 90}, {0, 380});
  m_CloseBtn = menu::KeyButton(p, "Settings Close", "SETTINGS_CLOSE_MARK", false, 40);
  bg::RectOf(m_CloseBtn)->Place({0.5f, 0.5f}, {84, 84}, {550, 390});
  m_CloseBtn->AddListener([this] { SetActive(false); });

  m_MusicBar = SliderRow(p, "Music Volume", "SETTINGS_MUSIC", 250, m_VolumeRange, m_MusicValue);
  m_SFXBar = SliderRow(p, "Effects Volume", "SETTINGS_SFX", 140, m_VolumeRange, m_SFXValue);
  m_SensivitityBar = SliderRow(p, "Look Sensitivity", "SETTINGS_SENSITIVITY", 30, m_SensitivityRange, m_SensivitityValue);
  // Each listener sets the game's value as the slider moves and rewrites the number beside it;
  // there is no separate step to apply the settings.
  m_MusicBar->onValueChanged.push_back([this](float v) {
    KT_GameHelper::SetBGMVolume(v);
    m_MusicValue->text = VolumeText(v);
  });
  m_SFXBar->onValueChanged.push_back([this](float v) {
    KT_GameHelper::SetSFXVolume(v);
    m_SFXValue->text = VolumeText(v);
  });
  m_SensivitityBar->onValueChanged.push_back([this](float v) {
    KT_GameHelper::SetSensitivity(v);
    m_SensivitityValue->text = SensitivityText(v);
  });

  bg::Label* quality = menu::KeyText(p, "Quality Caption", "SETTINGS_QUALITY", 38, T().text, bg::TextAlign::MiddleLeft);
  bg::RectOf(quality)->Place({0.5f, 0.5f}, {400, 70}, {-360, -85});
  for (int i = 0; i < 3; ++i) {
    m_QualityBtns[i] = menu::KeyButton(p, kQualityNames[i], kQualityKeys[i], false, 32);
    // The buttons stand at -20, 216 and 452: a step of 236 with a width of 220 leaves 16 between
    // them. The language row uses the same columns.
    bg::RectOf(m_QualityBtns[i])->Place({0.5f, 0.5f}, {220, 76}, {-20.0f + 236.0f * float(i), -85});
    m_QualityBtns[i]->AddListener([this, i] {
      if (AutoQualitySettingsManager* q = AutoQualitySettingsManager::Instance) q->ChooseQuality(i);
      // The marks are read back from QualityLevel() and not taken from i, so they show the level
      // in force even when there was no manager to take the choice.
      RefreshChoices();
    });
  }

  bg::Label* language = menu::KeyText(p, "Language Caption", "SETTINGS_LANGUAGE", 38, T().text, bg::TextAlign::MiddleLeft);
  bg::RectOf(language)->Place({0.5f, 0.5f}, {400, 70}, {-360, -190});
  for (size_t i = 0; i < m_Languages.size(); ++i) {
    const std::string code = m_Languages[i];
    // m_LanguageNames runs parallel to m_Languages. A code without a name at its place is shown
    // itself: with two codes and one name, the second button shows its code.
    const std::string name = i < m_LanguageNames.size() ? m_LanguageNames[i] : code;
    bg::Button* b = menu::KeyButton(p, "Language " + code, "", false, 32);
    if (bg::Transform* c = b->transform()->Find("Caption"))
      if (auto* l = c->gameObject()->GetComponent<bg::Label>()) l->text = "<b>" + name + "</b>";
    bg::RectOf(b)->Place({0.5f, 0.5f}, {220, 76}, {-20.0f + 236.0f * float(i), -190});
    // The code is captured by value, since the local ends with this pass of the loop. The marks
    // are left to the language event, which calls RefreshChoices.
    b->AddListener([code] {
      bg::log::Info("settings: language \"%s\"", code.c_str());
      bg::StringTables::SetLanguage(code);
    });
    m_LanguageBtns.emplace_back(code, b);
  }

  // The way out of a game in progress; hidden in the main menu.
  m_ButtonArea = bg::GameObject::Create("Settings In Game", p)->transform();
  // An invisible image that lets touches through: the area is there to place its two buttons and
  // to let SetActive show or hide them together.
  bg::RectOf(m_ButtonArea->gameObject()->AddComponent<bg::UiImage>())->Place({0.5f, 0.5f}, {1000, 110}, {0, -340});
  m_ButtonArea->gameObject()->GetComponent<bg::UiImage>()->color = {0, 0, 0, 0};
  m_ButtonArea->gameObject()->GetComponent<bg::UiImage>()->raycastTarget = false;
  m_MenuBtn = menu::KeyButton(m_ButtonArea, "Settings Menu", "SETTINGS_MENU", false, 36);
  bg::RectOf(m_MenuBtn)->Place({0.5f, 0.5f}, {420, 96}, {-230, 0});
  m_MenuBtn->AddListener([this] { BackToMenu(); });
  m_ResumeBtn = menu::KeyButton(m_ButtonArea, "Settings Resume", "SETTINGS_RESUME", true, 36);
  bg::RectOf(m_ResumeBtn)->Place({0.5f, 0.5f}, {420, 96}, {230, 0});
  m_ResumeBtn->AddListener([this] { SetActive(false); });
}

void KT_SettingPanel::Refresh() {
  // Set without notifying, so that showing the current values does not run the listeners and store
  // them again. For the same reason the numbers beside the sliders are written here.
  m_MusicBar->SetValueWithoutNotify(KT_GameHelper::BGMVolume());
  m_SFXBar->SetValueWithoutNotify(KT_GameHelper::SFXVolume());
  m_SensivitityBar->SetValueWithoutNotify(KT_GameHelper::Sensitivity());
  m_MusicValue->text = VolumeText(KT_GameHelper::BGMVolume());
  m_SFXValue->text = VolumeText(KT_GameHelper::SFXVolume());
  m_SensivitityValue->text = SensitivityText(KT_GameHelper::Sensitivity());
  RefreshChoices();
}

void KT_SettingPanel::RefreshChoices() {
  const int level = AutoQualitySettingsManager::QualityLevel();
  // One button at most is marked; a level outside 0 to 2 leaves all three plain.
  for (int i = 0; i < 3; ++i) Mark(m_QualityBtns[i], i == level);
  for (auto& [code, b] : m_LanguageBtns) Mark(b, code == bg::StringTables::language());
}

void KT_SettingPanel::SetActive(bool isActive) {
  // m_CG is null until Awake has run Build.
  if (m_Duplicate || !m_CG) return;
  // A run started in the game scene itself (--scene) is in play as much as one from the menu.
  const bool inPlay = bg::SceneManager::activeScene().name == m_GameScene && !bg::SceneManager::isLoading();
  if (isActive) {
    // Read again at each opening, as the values can change elsewhere while the panel is hidden.
    Refresh();
    // Either sign of a game is enough to offer the way out, but only inPlay stops the clock, so
    // opening the panel in another scene does not pause anything.
    m_ButtonArea->gameObject()->SetActive(KT_GameHelper::InGame || inPlay);
    if (inPlay) PausePlay();
  } else {
    // Called in whatever scene the panel closes, as it does nothing unless this panel paused play.
    ResumePlay();
  }
  m_CG->SetVisible(isActive);
}

void KT_SettingPanel::PausePlay() {
  // Opening an open panel must not save the scale a second time: it is 0 by then, and resuming
  // would put back 0.
  if (m_Paused) return;
  m_Paused = true;
  m_TimeScaleBefore = bg::Time::timeScale;
  bg::Time::timeScale = 0;
  bg::log::Info("settings: play paused");
}

void KT_SettingPanel::ResumePlay() {
  if (!m_Paused) return;
  m_Paused = false;
  // The saved scale is put back rather than 1, so play that ran at 0.5 goes on at 0.5.
  bg::Time::timeScale = m_TimeScaleBefore;
  bg::log::Info("settings: play resumed");
}

bool KT_SettingPanel::isShown() const { return m_CG && m_CG->visible(); }

void KT_SettingPanel::Update() {
  if (m_Duplicate) return;
  // Play left behind (the network check going back to the menu) is not paused any more.
  if (m_Paused && bg::SceneManager::activeScene().name != m_GameScene) ResumePlay();
  // The Settings control (Esc, a gamepad's Start) opens and closes the panel, not over a load.
  // Esc also closes the tablet; then it only does that.
  const KT_TabletPanel* tablet = KT_TabletPanel::StoredInstance();
  if (tablet && tablet->TookBackThisFrame()) return;
  if (bg::Input::GetButtonDown("Settings") && !bg::SceneManager::isLoading()) SetActive(!isShown());
}

void KT_SettingPanel::BackToMenu() {
  // The day in progress is not saved: the next Continue starts from the start of the saved day.
  bg::log::Info("settings: back to the main menu");
  KT_GameHelper::InGame = false;
  // Time runs again before the load is asked for, so that the load and the menu do not start at
  // scale 0. SetActive(false) below calls this once more, which then does nothing.
  ResumePlay();
  if (KT_LoadingPanel* loading = KT_LoadingPanel::Instance()) loading->LoadScene(m_MenuScene);
  SetActive(false);
}

BG_REGISTER_COMPONENT(KT_SettingPanel);

}  // namespace KT
