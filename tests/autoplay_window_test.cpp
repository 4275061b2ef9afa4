// The autoplay bot playing in a real window, as `bastion-gate --autoplay` does without --headless,
// from a saved day so each run stays short: the game is continued from the main menu by the bot's
// taps, and a camera beside the renderer keeps the frame the moment it shows what it should.
//   - day 2: a survivor standing at the entrance check while the bot holds a tool or the tablet up;
//   - day 3: the tide seen from the drone, the horde before the wall in its view, and the kills
//     rising.
// Each run is a game process of its own (the bot owns that process's main loop); the pictures stay
// in the build folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "autoplay/Autoplay.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "core/KT_SpeakData.h"
#include "defence/KT_Zombie.h"
#include "defence/ZombieManager.h"
#include "gl_test_env.h"
#include "platform/anim/animation.h"
#include "platform/app/app.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/transform.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_CharacterWeapon.h"
#include "core/GameEvents.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_DroneControllerPanel.h"
#include "ui/KT_TabletPanel.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSeconds = 60;  // frames at the fixed step

// What the game process noticed on the way, for the report when the moment never came.
std::string g_notes;

// Zombies of the tide in front of the main camera and inside its picture.
int ZombiesInView(int* atTheWall) {
  *atTheWall = 0;
  const KT::ZombieManager* zombies = KT::ZombieManager::StoredInstance();
  const bg::Camera* cam = bg::Camera::Main();
  const bg::Window* window = bg::Window::Current();
  if (!zombies || !cam || !window) return 0;
  int seen = 0;
  for (const auto& [id, z] : zombies->Zombies()) {
    if (!z) continue;
    const glm::vec3 p = cam->WorldToScreenPoint(z->transform()->position() + glm::vec3(0, 1, 0));
    if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x >= window->drawableWidth() || p.y >= window->drawableHeight()) continue;
    ++seen;
    *atTheWall += z->IsAttacking();
  }
  return seen;
}

// Watches every frame; once `ready` says the moment has come, that frame is drawn in full and
// saved as it is on the window (the UI over the world), then for `after` frames `check` sees how
// play goes on, and the run ends.
class Photographer : public bg::Subsystem {
 public:
  Photographer(std::string path, std::function<bool(std::string&)> ready, int after, std::function<void(std::string&)> check)
      : m_path(std::move(path)), m_ready(std::move(ready)), m_after(after), m_check(std::move(check)) {}
  const char* name() const override { return "Photographer"; }
  bool Init(bg::App& app) override {
    m_app = &app;
    return true;
  }
  void PostLateUpdate() override {
    if (m_shotAt < 0) {
      // The moment must hold for half a second, so a panel is done fading in when it is taken.
      std::string seen;
      m_held = m_ready(seen) ? m_held + 1 : 0;
      m_now = m_held >= kSeconds / 2;
      if (m_now) m_seen += seen;
      return;
    }
    if (bg::Time::frameCount - m_shotAt < m_after || checked) return;
    checked = true;
    m_check(m_seen);
    m_app->Quit(0);
  }
  // After the world and the UI are drawn, before the window shows the frame.
  void Render() override {
    if (!m_now) return;
    m_now = false;
    saved = bg::Window::Current() && bg::Window::Current()->SaveScreenshot(m_path);
    m_shotAt = bg::Time::frameCount;
  }
  // The world is drawn on the frame of the picture, and once a second so the window shows play.
  bool wantsFrame() const { return m_now || bg::Time::frameCount % kSeconds == 0; }
  const std::string& seen() const { return m_seen; }
  bool saved = false, checked = false;

 private:
  bg::App* m_app = nullptr;
  std::string m_path, m_seen;
  std::function<bool(std::string&)> m_ready;
  int m_after;
  std::function<void(std::string&)> m_check;
  int64_t m_shotAt = -1;
  int m_held = 0;
  bool m_now = false;
};

// The CPU rasteriser takes most of a frame's time for the world: the world is drawn only on the
// frames the photographer wants, while the game, its UI and the bot run every frame in the window.
class ThinRenderer : public bg::Renderer {
 public:
  void Render() override {
    if (!draw || draw()) bg::Renderer::Render();
  }
  std::function<bool()> draw;
};

struct WindowRun {
  int code = -1;        // the child's exit: 0 when the picture was taken and the checks held
  std::string report;   // what the child saw, one fact a line
  std::string log;
};

// The days before `day` played headless by the game itself (`bastion-gate --headless --autoplay`,
// as the soak plays them), so the window continues the save those days left; then `day` played in a
// window until the photographer has its picture. The child's report says what it saw; its exit
// code is 0 when the shot was saved and checked, 1 when the bot's run ended first, 2 when the
// picture could not be written.
WindowRun PlayInWindow(const std::string& name, int day, int maxSeconds, std::function<Photographer*(bg::App&)> hire) {
  WindowRun run;
  const fs::path home = fs::path(::testing::TempDir()) / ("bg_autoplay_window_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  const std::string before = "XDG_DATA_HOME='" + (home / "data").string() + "' XDG_CONFIG_HOME='" + (home / "config").string() +
                             "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy '" BG_BINARY_DIR "/bastion-gate' --headless --autoplay" +
                             " --seed 3 --days " + std::to_string(day - 1) + " >'" + (home / "before.out").string() + "' 2>&1";
  if (std::system(before.c_str()) != 0) {
    std::ifstream out(home / "before.out");
    run.report = "the days before " + std::to_string(day) + " did not play headless:\n" +
                 std::string(std::istreambuf_iterator<char>(out), {});
    return run;
  }
  const fs::path data = home / "data" / "bastion-gate", prefs = home / "config" / "bastion-gate";
  const fs::path reportFile = home / "report.txt";
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    bg::DataFolder::UseFolder(data.string());
    bg::Prefs::UseFolder(prefs.string());
    KT::KT_GameHelper::ReloadSettings();
    bg::SceneManager::SetContentRoot(BG_SOURCE_DIR "/content");
    bg::Navigation::SetCacheFolder(BG_BINARY_DIR "/navcache");
    bg::AppOptions o;
    o.headless = false;
    o.windowWidth = 640;
    o.windowHeight = 360;
    o.windowSizeGiven = true;
    o.quality = "low";
    o.dt = 1.0 / 60.0;  // game time goes at the fixed step however slowly the CPU rasteriser draws
    o.autoplay = true;
    o.autoplayDays = 1;
    o.frames = static_cast<int64_t>(maxSeconds) * kSeconds;
    o.seed = 3;
    bg::App app(o);
    app.AddSubsystem(std::make_unique<bg::Window>());
    app.AddSubsystem(std::make_unique<bg::Input>());
    app.AddSubsystem(std::make_unique<bg::SceneManager>());
    app.AddSubsystem(std::make_unique<bg::Scheduler>());
    app.AddSubsystem(std::make_unique<bg::Physics>());
    app.AddSubsystem(std::make_unique<bg::Navigation>());
    app.AddSubsystem(std::make_unique<bg::Animation>());
    app.AddSubsystem(std::make_unique<bg::Audio>());
    ThinRenderer* renderer = app.AddSubsystem(std::make_unique<ThinRenderer>());
    app.AddSubsystem(std::make_unique<bg::UI>());
    Photographer* photographer = hire(app);
    renderer->draw = [photographer] { return photographer->wantsFrame(); };
    app.onStart = [] {
      std::string voices;
      KT::KT_SpeakData::RegisterLines(bg::SceneManager::ContentRoot() + "/audio/voices.json", &voices);
      bg::SceneManager::LoadFirstScene("");
    };
    bg::log::OpenFile((home / "log.txt").string());
    const int code = KT::autoplay::RunBot(app, o);
    std::ofstream(reportFile) << photographer->seen() << g_notes << "bot exit " << code << "\nframes " << bg::Time::frameCount << "\n";
    std::fflush(nullptr);
    ::_exit(!photographer->checked ? 1 : !photographer->saved ? 2 : 0);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return run;
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  std::ifstream report(reportFile), log(home / "log.txt");
  run.report.assign(std::istreambuf_iterator<char>(report), {});
  run.log.assign(std::istreambuf_iterator<char>(log), {});
  if (run.code == 0) fs::remove_all(home);
  return run;
}

// Lines of the game's log that name the bot's own doings, the last few: where it was.
std::string BotTail(const std::string& log) {
  std::istringstream in(log);
  std::string line, tail[8];
  int n = 0;
  while (std::getline(in, line))
    if (line.find("autoplay") != std::string::npos) tail[n++ % 8] = line;
  std::string out;
  for (int i = std::max(0, n - 8); i < n; ++i) out += tail[i % 8] + "\n";
  return out;
}

std::string Out(const char* name) { return std::string(BG_BINARY_DIR) + "/" + name; }

bool Has(const std::string& report, const std::string& fact) { return report.find(fact + "\n") != std::string::npos; }

class RenderGLScenarioAutoplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!bg_test::HasDisplay()) BG_CANNOT_DRAW("no display (ctest runs these under xvfb-run)");
  }
};

// Drawn by the CPU rasteriser through a whole morning: left out of the sanitizer build, where the
// headless autoplay runs play the same days.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(RenderGLScenarioAutoplay, ASurvivorAtTheCheckLookedOverWithAToolInHand) {
  const std::string path = Out("autoplay_inspection.png");
  fs::remove(path);
  const WindowRun run = PlayInWindow("inspection", 2, 240, [&](bg::App& app) {
    // The survivor the check has been handed (the game says so when one comes to stand there).
    auto atCheck = std::make_shared<bg::Ref<KT::KT_Survivor>>();
    KT::GameEvents::Get().SurvivorAtCheck.Subscribe([atCheck](KT::KT_Survivor* s) { *atCheck = bg::Ref<KT::KT_Survivor>(s); });
    auto ready = [atCheck](std::string& seen) {
      const KT::SurvivorManager* survivors = KT::SurvivorManager::StoredInstance();
      const KT::KT_Survivor* s = survivors ? survivors->CurrentSurvivor() : nullptr;
      if (!s || atCheck->get() != s) return false;
      const KT::KT_TabletPanel* tablet = KT::KT_TabletPanel::StoredInstance();
      const KT::KT_CharacterWeapon* hands = KT::KT_CharacterWeapon::StoredInstance();
      const bool tabletUp = tablet && tablet->IsOpen();
      const int slot = hands ? hands->currentWeaponIndex() : -1;
      const bool toolInHand = slot >= 0 && slot < KT::KT_CharacterWeapon::HandSlots && !hands->IsChangingWeapon();
      // The tool up and the tablet down, so the picture shows the survivor being looked over.
      if (tabletUp || !toolInHand) return false;
      seen += "survivor at the check\n";
      seen += "tool in hand " + std::to_string(slot) + "\n";
      const bg::Camera* cam = bg::Camera::Main();
      const bg::Window* window = bg::Window::Current();
      if (cam && window) {
        const glm::vec3 p = cam->WorldToScreenPoint(s->transform()->position() + glm::vec3(0, 1.2f, 0));
        if (p.z > 0 && p.x >= 0 && p.y >= 0 && p.x < window->drawableWidth() && p.y < window->drawableHeight())
          seen += "survivor in view\n";
      }
      return true;
    };
    auto check = [](std::string& seen) {
      const KT::SurvivorManager* survivors = KT::SurvivorManager::StoredInstance();
      if (survivors && survivors->CurrentSurvivor()) seen += "still at the check\n";
    };
    return app.AddSubsystem(std::make_unique<Photographer>(path, ready, 2, check));
  });
  ASSERT_EQ(run.code, 0) << run.report << "the bot's last doings:\n" << BotTail(run.log);
  EXPECT_TRUE(Has(run.report, "survivor at the check")) << run.report;
  EXPECT_NE(run.report.find("tool in hand "), std::string::npos) << run.report;
  EXPECT_TRUE(Has(run.report, "survivor in view")) << run.report;
  EXPECT_TRUE(Has(run.report, "still at the check")) << run.report;
  EXPECT_TRUE(fs::exists(path) && fs::file_size(path) > 10000) << path;
  EXPECT_EQ(run.log.find("autoplay stuck"), std::string::npos) << BotTail(run.log);
}

TEST_F(RenderGLScenarioAutoplay, TheTideBeforeTheWallFromTheDroneAndTheKillsRising) {
  const std::string path = Out("autoplay_tide.png");
  fs::remove(path);
  int killsAtShot = 0, mostInView = 0, mostAtTheWall = 0;
  const WindowRun run = PlayInWindow("tide", 3, 420, [&](bg::App& app) {
    auto ready = [&](std::string& seen) {
      const KT::KT_CharacterMovement* player = KT::KT_CharacterMovement::StoredInstance();
      const KT::KT_DroneControllerPanel* drone = KT::KT_DroneControllerPanel::StoredInstance();
      const KT::ZombieManager* zombies = KT::ZombieManager::StoredInstance();
      if (!player || !player->InDrone || !drone || !drone->IsShown() || !zombies) return false;
      int atTheWall = 0;
      const int inView = ZombiesInView(&atTheWall);
      mostInView = std::max(mostInView, inView);
      mostAtTheWall = std::max(mostAtTheWall, atTheWall);
      g_notes = "most zombies in the drone's view " + std::to_string(mostInView) + ", most at the wall in it " +
                std::to_string(mostAtTheWall) + "\n";
      // The careful bot holds most of the horde off the wall, so the picture waits for a crowd in
      // front of it rather than for blows on it.
      if (inView < 40) return false;
      killsAtShot = zombies->KillCount();
      seen += "drone view up\n";
      seen += "zombies in view " + std::to_string(inView) + ", at the wall " + std::to_string(atTheWall) + "\n";
      seen += "kills at the picture " + std::to_string(killsAtShot) + "\n";
      return true;
    };
    auto check = [&](std::string& seen) {
      const KT::ZombieManager* zombies = KT::ZombieManager::StoredInstance();
      const int kills = zombies ? zombies->KillCount() : 0;
      seen += "kills " + std::to_string(kills - killsAtShot) + " more\n";
      if (kills > killsAtShot) seen += "kills rose\n";
    };
    return app.AddSubsystem(std::make_unique<Photographer>(path, ready, 10 * kSeconds, check));
  });
  ASSERT_EQ(run.code, 0) << run.report << "the bot's last doings:\n" << BotTail(run.log);
  EXPECT_TRUE(Has(run.report, "drone view up")) << run.report;
  EXPECT_TRUE(Has(run.report, "kills rose")) << run.report;
  EXPECT_TRUE(fs::exists(path) && fs::file_size(path) > 10000) << path;
  EXPECT_EQ(run.log.find("autoplay stuck"), std::string::npos) << BotTail(run.log);
  std::printf("%s", run.report.c_str());
}
#endif

}  // namespace
