#include "game_main.h"

#include "platform/app/app.h"
#include "platform/log/log.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

int RunGame(const bg::AppOptions& options) {
  bg::App app(options);
  if (!options.headless) app.AddSubsystem(std::make_unique<bg::Window>());
  app.AddSubsystem(std::make_unique<bg::Renderer>());
  return app.Run();
}
