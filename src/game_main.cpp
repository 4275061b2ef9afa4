#include "game_main.h"

#include <memory>

#include "platform/app/app.h"
#include "platform/log/log.h"
#include "platform/time/scheduler.h"

int RunGame(const bg::AppOptions& options) {
  bg::App app(options);
  app.AddSubsystem(std::make_unique<bg::Scheduler>());
  return app.Run();
}
