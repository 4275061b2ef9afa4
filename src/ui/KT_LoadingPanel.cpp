/*
 * Covers the screen with a progress bar while the scene manager loads. LoadScene holds back
 * activation and starts the load, Update polls the progress and lets the scene activate once the
 * bar is full, and OnLoaded fills the bar and starts the delayed hide. Loads begun elsewhere are
 * noticed by Update and get the same screen without the hold. m_Holding records that this panel
 * has switched activation off, so completion, failure and destruction each switch it back on.
 */
#include "ui/KT_LoadingPanel.h"

#include <algorithm>
#include <cstdio>

#include "core/KT_GameHelper.h"
#include "platform/log/log.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/ui_image.h"
#include "ui/KT_MenuWidgets.h"

namespace KT {

namespace {
// Above every panel of the game and the menus: nothing shows through or takes a touch meanwhile.
constexpr int kLoadingSortOrder = 1000;
}  // namespace

void KT_LoadingPanel::VisitFields(bg::FieldVisitor& v) { v.Field("m_HideDelay", m_HideDelay); }

void KT_LoadingPanel::Awake() {
  // The screen kept from the scene before serves this one too.
  if (KT_LoadingPanel* kept = StoredInstance(); kept && kept != this) {
    // The flag keeps this copy inert in LoadScene, Update and OnDestroy. It returns before
    // subscribing, so it has no tokens to give back and must not touch the activation switch.
    m_Duplicate = true;
    bg::Destroy(gameObject());
    return;
  }
  Singleton::Awake();
  // Only a panel at the root of its scene is marked to be kept; one under a parent is left as it
  // is.
  if (!transform()->parent()) bg::DontDestroyOnLoad(gameObject());
  auto* canvas = gameObject()->GetComponent<bg::Canvas>();
  if (!canvas) canvas = gameObject()->AddComponent<bg::Canvas>();
  canvas->sortOrder = kLoadingSortOrder;
  bg::RectOf(this)->Stretch();
  m_CG = gameObject()->AddComponent<bg::VisibilityGroup>();
  const bg::UiTheme& theme = bg::UiTheme::Get();
  bg::Transform* t = transform();

  // Takes every touch while shown.
  auto* back = menu::Rounded(t, "Loading Backdrop", {0.06f, 0.07f, 0.06f, 1}, 0);
  bg::RectOf(back)->Stretch();
  auto* band = menu::Rounded(t, "Loading Band", {0.72f, 0.20f, 0.16f, 1}, 0);
  band->raycastTarget = false;
  // With a size delta of zero the anchors alone set the size: full width and 1% of the height,
  // about 11 units on a 1080-high canvas.
  bg::RectOf(band)->SetAnchors({0, 0.64f}, {1, 0.65f});
  bg::RectOf(band)->SetSizeDelta({0, 0});
  bg::Label* title = menu::KeyText(t, "Loading Title", "LOADING", 64, theme.text, bg::TextAlign::MiddleCenter, "<b>{}</b>");
  bg::RectOf(title)->Place({0.5f, 0.5f}, {1200, 100}, {0, 60});

  auto* track = menu::Rounded(t, "Loading Track", {0.20f, 0.22f, 0.26f, 1}, 14);
  track->raycastTarget = false;
  bg::RectOf(track)->Place({0.5f, 0.5f}, {1100, 36}, {0, -40});
  m_LoadingBar = menu::Rounded(track->transform(), "Loading Bar", theme.accent, 14);
  m_LoadingBar->raycastTarget = false;
  // The bar always spans the whole track; the fill amount decides how much of it is drawn.
  m_LoadingBar->type = bg::UiImage::Type::Filled;
  bg::RectOf(m_LoadingBar)->Stretch();
  m_Percent = menu::Text(t, "Loading Percent", "0%", 32, theme.textDim);
  bg::RectOf(m_Percent)->Place({0.5f, 0.5f}, {400, 50}, {0, -100});

  SetBar(0);
  m_CG->Hide();
  m_LoadedToken = bg::SceneManager::onSceneLoaded.Subscribe([this](const bg::Scene& s) { OnLoaded(s.buildIndex); });
  // The bar keeps its last value here, since both LoadScene and Update set it to 0 before showing
  // the screen again.
  m_FailedToken = bg::SceneManager::onSceneLoadFailed.Subscribe([this](const std::string&, const std::string&) {
    // The old scene stays; so does nothing of the screen.
    if (m_Holding) bg::SceneManager::SetAllowActivation(true);
    m_Holding = false;
    if (m_CG) m_CG->Hide();
  });
}

void KT_LoadingPanel::OnDestroy() {
  if (m_Duplicate) return;
  bg::SceneManager::onSceneLoaded.Unsubscribe(m_LoadedToken);
  bg::SceneManager::onSceneLoadFailed.Unsubscribe(m_FailedToken);
  // Activation is switched on the scene manager, not on this object, so a hold left behind would
  // outlast the panel and block later scenes.
  if (m_Holding) bg::SceneManager::SetAllowActivation(true);
}

void KT_LoadingPanel::LoadScene(const std::string& sceneName) {
  if (m_Duplicate) return;
  SetBar(0);
  m_Holding = true;
  // Activation goes off before the load starts, so that even a quick load cannot bring its scene
  // in early. Show comes last because it logs the name of the scene being loaded.
  bg::SceneManager::SetAllowActivation(false);
  bg::SceneManager::LoadScene(sceneName);
  Show();
}

void KT_LoadingPanel::Show() {
  // A hide still pending from the previous load would take the screen down during this one, so it
  // is cancelled even when the screen is already up.
  m_HideTimer.Cancel();
  if (m_CG && !m_CG->visible()) {
    m_CG->Show();
    bg::log::Info("loading screen: \"%s\"", bg::SceneManager::loadingScene().c_str());
  }
}

void KT_LoadingPanel::Update() {
  if (m_Duplicate || !bg::SceneManager::isLoading()) return;
  // A load someone else started gets the screen as well, from its first frame.
  if (!isShown()) {
    SetBar(0);
    Show();
  }
  const float progress = bg::SceneManager::progress();
  // A progress of 0.9 counts as full: 0.45 shows as 50%, and SetBar clamps whatever goes beyond.
  // The bar is set before activation is released below.
  SetBar(progress / 0.9f);
  if (m_Holding && progress >= 0.9f) {
    m_Holding = false;
    bg::SceneManager::SetAllowActivation(true);
  }
}

void KT_LoadingPanel::OnLoaded(int buildIndex) {
  // Covers a load that finishes before Update has seen 0.9 and released the hold itself.
  if (m_Holding) bg::SceneManager::SetAllowActivation(true);
  m_Holding = false;
  SetBar(1);
  // The start-up scene opens the menu at once; the screen waits for a scene one plays in.
  if (buildIndex == 0 || !isShown()) return;
  // Restarting the timer gives a second scene that arrives within the delay its own full wait.
  m_HideTimer.Cancel();
  m_HideTimer = KT_GameHelper::DelayEvent(m_HideDelay, [this] { m_CG->Hide(); }, this);
}

void KT_LoadingPanel::SetBar(float value) {
  value = std::clamp(value, 0.0f, 1.0f);
  if (m_LoadingBar) m_LoadingBar->SetFillAmount(value);
  if (m_Percent) {
    char buf[16];
    // The cast cuts off the fraction, so 0.996 reads "99%". The clamp above keeps the text between
    // "0%" and "100%", well within the buffer.
    std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(value * 100.0f));
    m_Percent->text = buf;
  }
}

// False as well before Awake has built the group, and on a duplicate, which never builds one.
bool KT_LoadingPanel::isShown() const { return m_CG && m_CG->visible(); }

float KT_LoadingPanel::barValue() const { return m_LoadingBar ? m_LoadingBar->fillAmount() : 0.0f; }

BG_REGISTER_COMPONENT(KT_LoadingPanel);

}  // namespace KT
