#include "game_main.h"

#include <memory>

#include "platform/app/app.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/ui/ui.h"

int RunGame(const bg::AppOptions& options) {
  bg::App app(options);
  app.AddSubsystem(std::make_unique<bg::Input>());
  app.AddSubsystem(std::make_unique<bg::UI>());
  return app.Run();
}
