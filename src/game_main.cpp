#include "game_main.h"

#include "platform/app/app.h"
#include "platform/audio/audio_system.h"
#include "platform/log/log.h"

int RunGame(const bg::AppOptions& options) {
  bg::App app(options);
  app.AddSubsystem(std::make_unique<bg::Audio>());
  return app.Run();
}
