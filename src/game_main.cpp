#include "game_main.h"

#include "platform/app/app.h"
#include "platform/log/log.h"

int RunGame(const bg::AppOptions& options) {
  bg::App app(options);
  return app.Run();
}
