// The player takes over from the autoplay bot by pressing anything: the bot lets go of every
// control it holds, says so in the log, and the game goes on as normal play until the run ends.
// The press is fed in as the window feeds a real key, in a game process of its own (the bot owns
// that process's main loop).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "autoplay/Autoplay.h"
#include "core/KT_GameHelper.h"
#include "core/KT_SpeakData.h"
#include "platform/anim/animation.h"
#include "platform/app/app.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input.h"
#include "platform/input/input_sdl.h"
#include "platform/log/log.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"

namespace {

namespace fs = std::filesystem;

// A key that goes down at one frame, the way the window hands a real key press to input; and,
// some frames later, what the controls hold.
class Person : public bg::Subsystem {
 public:
  explicit Person(int64_t pressAt) : m_pressAt(pressAt) {}
  const char* name() const override { return "Person"; }
  void PollEvents(bool&) override {
    if (bg::Time::frameCount != m_pressAt) return;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
    bg::sdl::HandleInputEvent(e);
  }
  void PostLateUpdate() override {
    if (bg::Time::frameCount == m_pressAt + 30) {
      heldAfter = bg::Input::GetAxis("Vertical") != 0 || bg::Input::GetAxis("Horizontal") != 0 ||
                  bg::Input::GetAxis("Mouse X") != 0 || bg::Input::GetAxis("Mouse Y") != 0 ||
                  bg::Input::GetButton("Use") || bg::Input::GetButton("Interact");
      checked = true;
    }
  }
  bool heldAfter = false, checked = false;

 private:
  int64_t m_pressAt;
};

TEST(AutoplayTakeover, APressHandsPlayBackToThePerson) {
  const fs::path home = fs::path(::testing::TempDir()) / ("bg_autoplay_takeover_" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home / "data");
  fs::create_directories(home / "prefs");
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    bg::DataFolder::UseFolder((home / "data").string());
    bg::Prefs::UseFolder((home / "prefs").string());
    KT::KT_GameHelper::ReloadSettings();
    bg::SceneManager::SetContentRoot(BG_SOURCE_DIR "/content");
    bg::Navigation::SetCacheFolder(BG_BINARY_DIR "/navcache");
    bg::AppOptions o;
    o.headless = true;
    o.autoplay = true;
    o.autoplayDays = 3;
    o.frames = 60 * 60;  // a minute of play, long after the press
    o.seed = 1;
    bg::App app(o);
    app.AddSubsystem(std::make_unique<bg::Input>());
    Person* person = app.AddSubsystem(std::make_unique<Person>(40 * 60));
    app.AddSubsystem(std::make_unique<bg::SceneManager>());
    app.AddSubsystem(std::make_unique<bg::Scheduler>());
    app.AddSubsystem(std::make_unique<bg::Physics>());
    app.AddSubsystem(std::make_unique<bg::Navigation>());
    app.AddSubsystem(std::make_unique<bg::Animation>());
    app.AddSubsystem(std::make_unique<bg::Audio>());
    app.AddSubsystem(std::make_unique<bg::Renderer>());
    app.AddSubsystem(std::make_unique<bg::UI>());
    app.onStart = [] {
      std::string voices;
      KT::KT_SpeakData::RegisterLines(bg::SceneManager::ContentRoot() + "/audio/voices.json", &voices);
      bg::SceneManager::LoadFirstScene("");
    };
    bg::log::OpenFile((home / "data/log.txt").string());
    const int code = KT::autoplay::RunBot(app, o);
    std::fflush(nullptr);
    int result = 0;
    if (code != 0) result |= 1;                        // the run ended as a normal one
    if (bg::Time::frameCount < o.frames) result |= 2;  // the game went on to the end
    if (!person->checked || person->heldAfter) result |= 4;  // the bot let go
    ::_exit(result);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  const int result = WEXITSTATUS(status);
  EXPECT_EQ(result & 1, 0) << "the run did not end with 0";
  EXPECT_EQ(result & 2, 0) << "the game stopped when the bot let go";
  EXPECT_EQ(result & 4, 0) << "the controls were still held after the press";
  std::ifstream log(home / "data/log.txt");
  const std::string text(std::istreambuf_iterator<char>(log), {});
  EXPECT_NE(text.find("autoplay: the player touched a control; the bot lets go and the game goes on as normal play"),
            std::string::npos);
  EXPECT_EQ(text.find("autoplay stuck"), std::string::npos);
  fs::remove_all(home);
}

}  // namespace
