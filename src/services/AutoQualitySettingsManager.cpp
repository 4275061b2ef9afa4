/*
 * Decides the quality level at start-up, sizes the rendered picture and may lower the level once
 * after measuring real play. Start takes the level from the command line, the stored preference or
 * the device tier, in that order, and sends it through Apply, which raises LevelChanged if the
 * level in force moved. Update then times frames for NoteFrame until it reaches a verdict or
 * ChooseQuality ends the watch. Start reads the tier flags of DeviceManager, so that component
 * must have woken before.
 */
#include "services/AutoQualitySettingsManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/app/app.h"
#include "platform/log/log.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/prefs.h"
#include "services/DeviceManager.h"

namespace KT {
namespace {

// Any text other than "low" or "high" gives the medium level.
int LevelFromOption(const std::string& quality) { return quality == "low" ? 0 : quality == "high" ? 2 : 1; }

}  // namespace

void AutoQualitySettingsManager::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_WarmupSeconds", m_WarmupSeconds);
  v.Field("m_MeasureSeconds", m_MeasureSeconds);
  v.Field("m_MinFps", m_MinFps);
  v.Field("m_GameScene", m_GameScene);
}

void AutoQualitySettingsManager::Awake() {
  if (Instance && Instance != this) {
    bg::Destroy(gameObject());
    return;
  }
  Instance = this;
  if (!transform()->parent()) bg::DontDestroyOnLoad(gameObject());
}

void AutoQualitySettingsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// High-end is tested first, so a device carrying both flags starts at 2. One with neither flag
// gets 1 if it can draw instanced, else 0.
int AutoQualitySettingsManager::LevelForTier(bool highEnd, bool oldAndCheap, bool instancing) {
  if (highEnd) return 2;
  if (oldAndCheap) return 0;
  return instancing ? 1 : 0;
}

int AutoQualitySettingsManager::QualityLevel() {
  bg::Renderer* r = bg::Renderer::Current();
  // Without a renderer the stored level stands in, or medium if none is stored.
  return r ? r->qualityLevel() : bg::Prefs::GetInt(QualityLevelKey, 1);
}

bg::Event<int>& AutoQualitySettingsManager::LevelChanged() {
  // Never destroyed: components torn down at exit still unsubscribe from a live event.
  static bg::Event<int>* event = new bg::Event<int>();
  return *event;
}

// Callers store the level after this call, not before: without a renderer the old level is read
// from the preferences, so storing first would make old and new equal and no event would be
// raised.
void AutoQualitySettingsManager::Apply(int level) {
  const int before = QualityLevel();
  bg::Renderer* r = bg::Renderer::Current();
  if (r) r->SetQualityLevel(level);
  // Without a renderer the stored level is the one in force, and the caller stores it.
  const int now = r ? r->qualityLevel() : std::clamp(level, 0, 2);
  if (now != before) LevelChanged().Invoke(now);
}

void AutoQualitySettingsManager::Start() {
  if (Instance != this) return;
  const bg::App* app = bg::App::Current();
  const std::string option = app ? app->options().quality : "";
  DeviceManager* device = DeviceManager::Instance;
  // A missing DeviceManager counts as neither high-end nor old and cheap.
  const bool highEnd = device && device->HighEndModels;
  int level = 1;
  if (!option.empty()) {
    // The command line's level is for this run only: it is neither stored nor stepped down.
    level = LevelFromOption(option);
    m_PlayerChose = true;
  } else if (bg::Prefs::HasKey(QualityLevelKey)) {
    level = std::clamp(bg::Prefs::GetInt(QualityLevelKey, 1), 0, 2);
    // A stored level alone does not mean the player chose it, as the tier's level and a step down
    // are stored too. Those can still be lowered by the watch.
    m_PlayerChose = bg::Prefs::GetInt(QualityChosenKey, 0) != 0;
  } else {
    const bool instancing = bg::Renderer::Current() ? bg::Renderer::Current()->supportsInstancing() : true;
    level = LevelForTier(highEnd, device && device->isOldAndCheapDevice, instancing);
  }
  Apply(level);
  // Storing the tier's level makes later runs take the stored branch, so the device is sorted into
  // a level just once.
  if (option.empty()) bg::Prefs::SetInt(QualityLevelKey, level);
  bg::log::Info("quality: level %d%s", level,
                !option.empty() ? " (--quality)" : m_PlayerChose ? " (the player's choice)" : "");

  // The design resolution of the tier; the window keeps its size and the picture is scaled to it.
  if (const bg::Window* w = bg::Window::Current()) {
    const int screenWidth = w->drawableWidth();
    // The design width never exceeds the screen: a high-end device with a 1600 pixel wide window
    // gets 1600x1080 here, and setDesignContentScale then fits it to the window's shape.
    const int designWidth = std::min(screenWidth, highEnd ? 1920 : 1280);
    int designHeight = highEnd ? 1080 : 720;
    if (screenWidth < designHeight) designHeight = screenWidth;
    setDesignContentScale(designWidth, designHeight);
  }
}

void AutoQualitySettingsManager::setDesignContentScale(int _designWidth, int _designHeight) {
  const bg::Window* window = bg::Window::Current();
  if (!window || window->drawableHeight() <= 0 || _designHeight <= 0) return;
  int w = _designWidth, h = _designHeight;
  // The design size counts only until a scale is stored; later calls reuse that. One side grows to
  // match the window's shape: 1280x720 in a 2560x1280 window (ratio 2) becomes 1440x720, and in a
  // 1600x1280 window (ratio 1.25) 1280x1024.
  if (scaleWidth == 0 && scaleHeight == 0) {
    const float a = float(window->drawableWidth()) / float(window->drawableHeight());
    if (float(w) / float(h) < a)
      w = static_cast<int>(std::floor(a * float(h)));
    else if (float(w) / float(h) > a)
      h = static_cast<int>(std::floor(float(w) / a));
    // A picture as wide as the window or wider is not stored, so the render resolution is left
    // alone.
    if (w < window->drawableWidth()) {
      scaleWidth = w;
      scaleHeight = h;
    }
    if (scaleWidth == 0 && scaleHeight != 0) return;
  }
  if (scaleWidth > 0 && scaleHeight > 0) {
    // The width moves by one each call, so asking again always changes the resolution.
    scaleWidth += scaleWidth % 2 == 0 ? 1 : -1;
    if (bg::Renderer* r = bg::Renderer::Current()) r->SetRenderResolution(scaleWidth, scaleHeight);
    bg::log::Info("quality: the picture is drawn at %dx%d", scaleWidth, scaleHeight);
  }
}

void AutoQualitySettingsManager::ChooseQuality(int level) {
  level = std::clamp(level, 0, 2);
  m_PlayerChose = true;
  // Ends the watch for good, so a measurement under way cannot undo the player's choice.
  m_Watching = false;
  Apply(level);
  bg::Prefs::SetInt(QualityLevelKey, level);
  bg::Prefs::SetInt(QualityChosenKey, 1);
  bg::log::Info("quality: level %d chosen in the settings", level);
}

void AutoQualitySettingsManager::Update() {
  if (Instance != this || !m_Watching) return;
  const bg::Renderer* r = bg::Renderer::Current();
  // Nothing is drawn without a window, so there is no frame time worth watching.
  if (!r || r->headless()) return;
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // The first tick has no predecessor and gives 0, which is not passed on.
  const double frame = m_LastTick < 0 ? 0 : now - m_LastTick;
  m_LastTick = now;
  if (frame > 0) NoteFrame(frame);
}

void AutoQualitySettingsManager::NoteFrame(double seconds) {
  if (!m_Watching || m_PlayerChose) return;
  // Only play counts: the menu and the loading screen are cheap and say nothing.
  if (bg::SceneManager::activeScene().name != m_GameScene || bg::SceneManager::isLoading()) {
    // Leaving the scene throws the samples away, so the warm-up starts over on the next entry.
    m_Played = 0;
    m_Frames.clear();
    return;
  }
  m_Played += seconds;
  if (m_Played < m_WarmupSeconds) return;
  // With the default settings frames are sampled from second 4 of play and judged once second 8 is
  // reached.
  m_Frames.push_back(seconds);
  if (m_Played < m_WarmupSeconds + m_MeasureSeconds) return;
  m_Watching = false;
  std::vector<double> sorted = m_Frames;
  std::sort(sorted.begin(), sorted.end());
  // The median keeps a few long hitches from deciding. A median of 0.025 s is 40 fps, under the
  // default floor of 50, so level 2 would become 1.
  const double median = sorted[sorted.size() / 2];
  const double fps = median > 0 ? 1.0 / median : 1000.0;
  const int level = QualityLevel();
  if (fps >= m_MinFps || level <= 0) {
    bg::log::Info("quality: %.0f fps at level %d in the first seconds of play; kept", fps, level);
    return;
  }
  m_SteppedDown = true;
  Apply(level - 1);
  // Stored without the chosen flag, so a later run starts at the lower level and may step down
  // again.
  bg::Prefs::SetInt(QualityLevelKey, level - 1);
  bg::log::Info("quality: %.0f fps at level %d in the first seconds of play, under %.0f; stepped down to level %d",
                fps, level, static_cast<double>(m_MinFps), level - 1);
}

BG_REGISTER_COMPONENT(AutoQualitySettingsManager);

}  // namespace KT
