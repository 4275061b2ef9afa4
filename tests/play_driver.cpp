/*
 * Runs the game's main loop inside a test, one frame at a time, and resets the static state that
 * runs in one process share. Start picks the folders, builds the app with its subsystems, loads
 * the first scene and, for the city, steps until the goal scene runs with no loading screen over
 * it. Later frames go through Step, which the hands also call when they need time to pass. Start
 * leaves the reason for a failure in m_error, while the picture methods return theirs.
 */
#include "play_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

#include "core/KT_GameHelper.h"
#include "core/KT_SpeakData.h"
#include "platform/anim/animation.h"
#include "platform/app/app.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui.h"
#include "player/KT_CharacterMovement.h"
#include "ui/KT_LoadingPanel.h"

namespace play {

namespace {

// The player's eyes: the first camera under the body (the prefab's main camera).
bg::Camera* EyesOf(KT::KT_CharacterMovement* body) {
  // Null when there is no player yet, for example in the main menu; View turns that into a
  // failure.
  return body ? body->gameObject()->GetComponentInChildren<bg::Camera>() : nullptr;
}

}  // namespace

PlayDriver::PlayDriver(PlayOptions options) : m_options(std::move(options)) {}

PlayDriver::~PlayDriver() {
  // Controls are let go while the app still exists. The static systems are emptied only after it
  // has shut down and been freed, so the next driver in this process does not inherit them.
  ReleaseAll();
  if (m_app) m_app->Shutdown();
  m_app.reset();
  bg::World::Get().SetRunning(false);
  bg::World::Get().Clear();
  bg::Scheduler::Clear();
  bg::Navigation::Clear();
  bg::Input::Reset();
  bg::Time::Reset();
  // m_dir is empty if Start never ran, and a folder given by the caller is kept. The error_code
  // form matters because an exception leaving a destructor would end the process.
  if (!m_dir.empty() && m_ownsDir) {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
}

bool PlayDriver::Start() {
  // A data folder and preferences of its own: a new game, and nothing left behind.
  static int runs = 0;
  if (m_options.folder.empty()) {
    // The process id keeps parallel test processes apart and the counter keeps drivers in one
    // process apart: the second driver of process 4711 gets bg_play_4711_2.
    m_dir = std::filesystem::temp_directory_path() /
            ("bg_play_" + std::to_string(::getpid()) + "_" + std::to_string(++runs));
    // An earlier process may have had the same id and left its folder behind.
    std::filesystem::remove_all(m_dir);
  } else {
    m_dir = m_options.folder;
    m_ownsDir = false;
  }
  std::filesystem::create_directories(m_dir / "data");
  std::filesystem::create_directories(m_dir / "prefs");
  bg::DataFolder::UseFolder((m_dir / "data").string());
  bg::Prefs::UseFolder((m_dir / "prefs").string());
  // Comes after both folders are set, so that a reload can draw on this run's files.
  KT::KT_GameHelper::ReloadSettings();
#ifdef BG_SOURCE_DIR
  bg::SceneManager::SetContentRoot(std::string(BG_SOURCE_DIR) + "/content");
#endif
#ifdef BG_BINARY_DIR
  bg::Navigation::SetCacheFolder(std::string(BG_BINARY_DIR) + "/navcache");
#endif
  bg::World::Get().Clear();
  bg::Scheduler::Clear();
  bg::Time::Reset();

  bg::AppOptions o;
  o.headless = !m_options.windowed;
  // A fixed frame time makes frame limits convert to game time: 600 frames are 10 s.
  o.dt = 1.0 / 60.0;
  o.seed = m_options.seed;
  o.windowWidth = m_options.screen.x;
  o.windowHeight = m_options.screen.y;
  o.windowSizeGiven = true;
  o.quality = m_options.quality;
  // The city starts as the game does with --new-game or --continue: from the start-up scene.
  const bool throughMenu = m_options.scene == "city";
  if (throughMenu) {
    if (m_options.start == "new-game") {
      o.newGame = true;
    } else if (m_options.start == "continue") {
      o.continueGame = true;
    } else if (m_options.start != "menu") {
      m_error = "unknown start \"" + m_options.start + "\" (new-game, continue or menu)";
      return false;
    }
  } else {
    o.scene = m_options.scene;
  }
  const std::string first = throughMenu ? bg::SceneManager::StartupScene() : m_options.scene;
  m_app = std::make_unique<bg::App>(o);
  if (m_options.windowed) m_app->AddSubsystem(std::make_unique<bg::Window>());
  m_app->AddSubsystem(std::make_unique<bg::Input>());
  m_app->AddSubsystem(std::make_unique<bg::SceneManager>());
  m_app->AddSubsystem(std::make_unique<bg::Scheduler>());
  m_app->AddSubsystem(std::make_unique<bg::Physics>());
  m_app->AddSubsystem(std::make_unique<bg::Navigation>());
  m_app->AddSubsystem(std::make_unique<bg::Animation>());
  m_app->AddSubsystem(std::make_unique<bg::Audio>());
  m_app->AddSubsystem(std::make_unique<bg::Renderer>());
  m_app->AddSubsystem(std::make_unique<bg::UI>());
  bool loaded = false;
  // loaded and first are captured by reference and end with Start, so this callback has to run
  // during Init and not later.
  m_app->onStart = [this, &loaded, &first] {
    std::string voices;
    KT::KT_SpeakData::RegisterLines(bg::SceneManager::ContentRoot() + "/audio/voices.json", &voices);
    if (!voices.empty()) {
      m_error = "the spoken lines could not be read: " + voices;
      return;
    }
    loaded = bg::SceneManager::LoadSceneNow(first);
    if (!loaded) m_error = "scene \"" + first + "\" did not load: " + bg::SceneManager::lastError();
  };
  if (!m_app->Init()) {
    // Keeps a more exact reason that onStart may have left.
    if (m_error.empty()) m_error = "the main loop did not start";
    return false;
  }
  // Init can succeed although the scene or the spoken lines failed; m_error is already set then.
  if (!loaded) return false;
  Step();
  if (!throughMenu) return true;
  const std::string goal = m_options.start == "menu" ? "MainMenu" : "city";
  const PlayResult r = WaitUntil(
      [&] {
        // Arrived once the scene runs and the loading screen has gone from over it.
        const KT::KT_LoadingPanel* loading = KT::KT_LoadingPanel::StoredInstance();
        // Quitting ends the wait as well, so a game that exits does not use up the whole limit of
        // 3600 frames. A missing loading panel counts as gone.
        return m_app->quitting() || (bg::SceneManager::activeScene().name == goal && !bg::SceneManager::isLoading() &&
                                     !(loading && loading->isShown()));
      },
      60 * 60, "the start-up to reach the scene \"" + goal + "\"");
  // Tested before r, because a wait ended by quitting counts as a success.
  if (m_app->quitting()) {
    m_error = "the game ended while starting (exit code " + std::to_string(m_app->exitCode()) + ")";
    return false;
  }
  if (!r) {
    m_error = r.message;
    return false;
  }
  Step();
  return true;
}

// ---- time --------------------------------------------------------------------------------------

void PlayDriver::Step(int frames) {
  // Does nothing before Start has made the app or when frames is zero or less.
  for (int i = 0; i < frames && m_app; ++i) {
    m_app->Step();
    // A check must not call EachFrame, which could move the vector during this loop, nor Step,
    // which would run the checks again from inside themselves.
    for (auto& check : m_eachFrame) check();
  }
}

int64_t PlayDriver::frame() const { return bg::Time::frameCount; }

PlayResult PlayDriver::View(bg::Image& out, int width, int height) {
  bg::Renderer* renderer = bg::Renderer::Current();
  if (!m_options.windowed || !renderer || !bg::Window::Current())
    return PlayResult::Fail("the player's view can only be drawn in a windowed run");
  bg::Camera* eyes = EyesOf(Player());
  if (!eyes) return PlayResult::Fail("the player has no camera");
  // out is left untouched by the failures above, but an empty drawing does replace it.
  out = renderer->RenderCameraToImage(*eyes, width, height);
  return out.empty() ? PlayResult::Fail("the player's camera drew nothing") : PlayResult::Ok();
}

PlayResult PlayDriver::SaveScreen(const std::string& path) {
  bg::Window* window = bg::Window::Current();
  bg::Renderer* renderer = bg::Renderer::Current();
  bg::UI* ui = bg::UI::Current();
  if (!window || !renderer || !ui || renderer->headless()) return PlayResult::Fail("no window to save " + path + " from");
  // The scene is drawn first and the UI after it, so that panels end up on top in the saved
  // picture.
  renderer->Render();
  ui->Render();
  if (!window->SaveScreenshot(path)) return PlayResult::Fail("the window could not be saved as " + path);
  return PlayResult::Ok();
}

PlayResult PlayDriver::SaveView(const std::string& path, int width, int height) {
  bg::Image image;
  // A failed drawing is returned as it is, and no file is written.
  if (PlayResult drawn = View(image, width, height); !drawn) return drawn;
  if (!image.SavePng(path)) return PlayResult::Fail("could not write " + path);
  return PlayResult::Ok();
}

}  // namespace play
