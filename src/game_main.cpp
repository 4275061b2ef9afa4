#include "game_main.h"

#include <memory>

#include "platform/app/app.h"
#include "platform/log/log.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"

int RunGame(const bg::AppOptions& options) {
  bg::App app(options);
  app.AddSubsystem(std::make_unique<bg::Physics>());
  app.AddSubsystem(std::make_unique<bg::Navigation>());
  return app.Run();
}
