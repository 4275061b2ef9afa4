/*
 * Carries one run from parsed options to an exit code. The content folder is checked and the log
 * opened first; then either the survivors command runs by itself, or an app is assembled from
 * subsystems and driven by its own loop or by the bot. Failures during start-up or scene loading
 * are handed to the app, which ends the run with code 1.
 */
#include "game_main.h"

#include <iostream>
#include <memory>
#include <string>

#include "autoplay/Autoplay.h"
#include "core/KT_SpeakData.h"
#include "platform/anim/animation.h"
#include "platform/app/app.h"
#include "platform/audio/audio_system.h"
#include "platform/content/content.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/nav/navigation.h"
#include "platform/net/https.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/data_folder.h"
#include "platform/time/scheduler.h"
#include "platform/ui/ui.h"
#include "survivors/SurvivorsCommand.h"

int RunGame(const bg::AppOptions& options) {
  if (!options.content.empty()) bg::SceneManager::SetContentRoot(options.content);
  // Reported on stderr because the log file is not open yet at this point.
  if (const std::string problem = bg::ContentRootProblem(bg::ContentRoot()); !problem.empty()) {
    std::cerr << "bastion-gate: " << problem << "\n";
    return 2;
  }
  // A log file that cannot be opened is no reason to stop; the run goes on after a warning.
  if (!bg::log::OpenFile(bg::DataFolder::Path() + "/bastion-gate.log"))
    bg::log::Warn("cannot open the log file in %s", bg::DataFolder::Path().c_str());
  bg::log::Info("Bastion Gate %s starting", BG_VERSION);
  bg::log::Info("content: %s", bg::ContentRoot().c_str());
  // Either number above zero selects this command, which returns before any App exists. The seed
  // falls back to 1, so unseeded runs share a seed.
  if (options.survivorsCount > 0 || options.survivorsDay > 0)
    return KT::RunSurvivorsCommand(options.survivorsDay, options.survivorsCount, options.seed.value_or(1), std::cout);
  // The bot starts play from the main menu by tapping it, so the menu must not start by itself.
  bg::AppOptions appOptions = options;
  if (options.autoplay) appOptions.newGame = appOptions.continueGame = false;
  bg::App app(appOptions);
  // Headless drops the window alone; the other subsystems below are still added, the renderer
  // included.
  if (!options.headless) app.AddSubsystem(std::make_unique<bg::Window>());
  app.AddSubsystem(std::make_unique<bg::Input>());
  app.AddSubsystem(std::make_unique<bg::SceneManager>());
  // A scene that cannot be built leaves nothing to play: the run ends and says which one.
  const auto sceneFailed = bg::SceneManager::onSceneLoadFailed.Subscribe(
      [&app](const std::string& scene, const std::string& error) {
        app.Fail(1, "scene \"" + scene + "\" could not be loaded: " + error);
      });
  app.onStart = [&app, &options] {
    // Spoken lines are assets the scenes name, so they exist (with the voices Audio loaded) first.
    std::string voicesError;
    KT::KT_SpeakData::RegisterLines(bg::ContentPath("audio/voices.json"), &voicesError);
    if (!voicesError.empty()) {
      app.Fail(1, "the spoken lines could not be read: " + voicesError);
      return;
    }
    bg::SceneManager::LoadFirstScene(options.scene);
  };
  app.AddSubsystem(std::make_unique<bg::Scheduler>());
  app.AddSubsystem(std::make_unique<bg::Net>());
  app.AddSubsystem(std::make_unique<bg::Physics>());
  app.AddSubsystem(std::make_unique<bg::Navigation>());
  app.AddSubsystem(std::make_unique<bg::Animation>());
  app.AddSubsystem(std::make_unique<bg::Audio>());
  app.AddSubsystem(std::make_unique<bg::Renderer>());
  app.AddSubsystem(std::make_unique<bg::UI>());
  const int code = options.autoplay ? KT::autoplay::RunBot(app, options) : app.Run();
  // The event is static and outlives this call, while the handler holds a reference to the local
  // app.
  bg::SceneManager::onSceneLoadFailed.Unsubscribe(sceneFailed);
  return code;
}
