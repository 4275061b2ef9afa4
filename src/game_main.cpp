#include "game_main.h"

#include "platform/app/app.h"
#include "platform/log/log.h"
#include "platform/scene/scene_manager.h"

int RunGame(const bg::AppOptions& options) {
  bg::App app(options);
  app.AddSubsystem(std::make_unique<bg::SceneManager>());
  app.onStart = [&app, &options] { if (!bg::SceneManager::LoadFirstScene(options.scene)) app.Quit(1); };
  return app.Run();
}
