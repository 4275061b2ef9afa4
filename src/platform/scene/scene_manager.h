#pragma once
// Scenes by name from content/scenes/<name>.json. LoadScene builds the new scene in the background
// a slice per frame while the old one keeps running, then swaps them in one frame: everything not
// kept with DontDestroyOnLoad goes, the new objects wake together (all Awakes, then OnEnables).
// A scene that fails to load logs why and leaves the current scene as it was.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/app/subsystem.h"
#include "platform/time/event.h"

namespace bg {

struct Scene {
  std::string name;     // "city"
  std::string path;     // the file it came from
  int buildIndex = -1;  // place in the "order" of content/scenes/scenes.json; 0 is the start-up scene
  bool valid() const { return !name.empty(); }
};

class SceneManager final : public Subsystem {
 public:
  const char* name() const override { return "SceneManager"; }
  bool Init(App& app) override;
  void PreUpdate() override { Tick(); }
  void Shutdown() override { Cancel(); }

  // The game's content root (platform/content/content.h); setting it also drops a load under way
  // and the prefabs read so far.
  static void SetContentRoot(std::string root);
  static const std::string& ContentRoot();
  // The file of a named scene or prefab under the content root; "" (and why) for a name that
  // would leave the folder.
  static std::string ContentPath(std::string_view folder, std::string_view name, std::string* error = nullptr);
  // The first scene of a run ("startup" in scenes.json; "Init" without one).
  static std::string StartupScene();

  // Starts loading in the background; a load already under way is dropped for this one.
  static void LoadScene(const std::string& name);
  // With activation held back a load stops at progress 0.9, everything built, until allowed.
  static void SetAllowActivation(bool allow);
  static bool allowActivation();
  // 0 to 1 while loading (0.9 once built), 1 when idle.
  static float progress();
  static bool isLoading();
  static const std::string& loadingScene();
  static const Scene& activeScene();
  static const std::string& lastError();

  // Loads and swaps at once (start-up, tests). Called from inside a component callback, the swap
  // waits for the start of the next frame. False (nothing changed) when the scene cannot load.
  static bool LoadSceneNow(const std::string& name);
  // The first scene of a run: the given one (--scene) or the start-up scene. False when it cannot
  // load; the log says why.
  static bool LoadFirstScene(const std::string& requested);
  // Drops a background load (nothing of it stays).
  static void Cancel();
  // One frame of background work; the subsystem runs it before Update.
  static void Tick();

  static inline Event<const Scene&> onSceneLoaded;
  static inline Event<const std::string& /*scene*/, const std::string& /*error*/> onSceneLoadFailed;
};

}  // namespace bg
