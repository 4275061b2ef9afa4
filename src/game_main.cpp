#include "game_main.h"

#include <memory>

#include "platform/anim/animation.h"
#include "platform/app/app.h"
#include "platform/log/log.h"

int RunGame(const bg::AppOptions& options) {
  bg::App app(options);
  app.AddSubsystem(std::make_unique<bg::Animation>());
  return app.Run();
}
