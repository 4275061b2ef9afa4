#include "game_main.h"

#include "platform/app/app.h"
#include "platform/log/log.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/registry.h"
#include "platform/scene/gameobject.h"

int RunGame(const bg::AppOptions& options) {
  bg::App app(options);
  if (!options.headless) app.AddSubsystem(std::make_unique<bg::Window>());
  app.AddSubsystem(std::make_unique<bg::Renderer>());
  // TEMPORARY until scene loading lands: the gallery is built from its component.
  if (options.scene == "gallery")
    app.onStart = [] { bg::GameObject::Create("Gallery")->AddComponent(bg::ComponentRegistry::Create("GalleryShowcase")); };
  return app.Run();
}
