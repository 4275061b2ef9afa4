#include "platform/scene/prefab.h"

#include <map>

#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_manager.h"

namespace bg {
namespace {

struct CacheEntry {
  std::shared_ptr<Prefab> prefab;  // set while building too, so a field may point at its own prefab
  std::string error;
  bool building = false;
};

std::map<std::string, CacheEntry, std::less<>>& Cache() {
  // Never destroyed: templates hold components, and those must not die after the world at exit.
  static auto* cache = new std::map<std::string, CacheEntry, std::less<>>();
  return *cache;
}

ContentStamp g_cacheStamp;  // the root the cached templates came from

// A prefab inside a prefab loads the inner one first, on the same stack; a chain of files longer
// than this is broken content, not a town.
constexpr int kMaxPrefabNesting = 32;
int g_loadingDepth = 0;

struct LoadingDepth {
  LoadingDepth() { ++g_loadingDepth; }
  ~LoadingDepth() { --g_loadingDepth; }
};

}  // namespace

// Builds a prefab's template and keeps it (or the reason it failed) in the cache.
class PrefabLoader {
 public:
  static CacheEntry& Load(const std::string& name) {
    CacheEntry& entry = Cache()[name];
    const std::string path = SceneManager::ContentPath("prefabs", name, &entry.error);
    if (path.empty()) return entry;
    if (g_loadingDepth >= kMaxPrefabNesting) {
      entry.error = path + ": prefabs inside prefabs nest deeper than " + std::to_string(kMaxPrefabNesting) + " files";
      return entry;
    }
    const LoadingDepth depth;
    Json doc;
    if (!ReadJsonFile(path, doc, entry.error)) return entry;
    if (!doc.is_object()) {
      entry.error = path + ": a prefab file holds one object {\"name\": ..., \"components\": [...]}";
      return entry;
    }
    auto prefab = std::make_shared<Prefab>();
    prefab->m_name = name;
    prefab->m_path = path;
    entry.prefab = prefab;
    entry.building = true;
    SceneBuilder builder(prefab->m_stage, path);
    builder.Add(doc);
    const bool ok = builder.Step() && builder.Finish();
    CacheEntry& again = Cache()[name];  // the map may have grown while nested prefabs loaded
    again.building = false;
    for (const std::string& w : builder.warnings()) log::Warn("%s", w.c_str());
    if (!ok) {
      again.prefab.reset();
      again.error = builder.error();
      return again;
    }
    prefab->m_root = prefab->m_stage.objects().front().get();
    prefab->m_ids = builder.ids();
    return again;
  }
};

PrefabRef Prefabs::Get(std::string_view name, std::string* error) {
  if (g_cacheStamp.Stale()) {
    Clear();
    g_cacheStamp.Mark();
  }
  auto it = Cache().find(name);
  CacheEntry* entry = nullptr;
  if (it == Cache().end()) {
    entry = &PrefabLoader::Load(std::string(name));
    if (!entry->prefab) log::Error("%s", entry->error.c_str());
  } else {
    entry = &it->second;
    if (entry->building) {
      if (error) *error = "prefab \"" + std::string(name) + "\" contains an instance of itself";
      return nullptr;
    }
  }
  if (!entry->prefab && error) *error = entry->error;
  return entry->prefab;
}

void Prefabs::Clear() { Cache().clear(); }

namespace detail {

PrefabRef FindPrefabForField(std::string_view name, std::string& error) {
  if (auto it = Cache().find(name); it != Cache().end() && it->second.building) return it->second.prefab;
  PrefabRef p = Prefabs::Get(name, &error);
  if (!p) error = "unknown prefab \"" + std::string(name) + "\" (" + error + ")";
  return p;
}

const std::string& PrefabName(const Prefab& prefab) { return prefab.name(); }

}  // namespace detail

GameObject* Instantiate(const GameObject* original, Transform* parent, std::optional<glm::vec3> position,
                        std::optional<glm::quat> rotation) {
  Stage stage;
  RefRemap map;
  std::string error;
  GameObject* copy = CopyHierarchy(original, stage, map, error);
  if (!copy) {
    log::Error("Instantiate: %s", error.c_str());
    return nullptr;
  }
  World::Get().Commit(stage, parent, [&] {
    if (position) copy->transform()->SetPosition(*position);
    if (rotation) copy->transform()->SetRotation(*rotation);
  });
  return copy;
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent, std::optional<glm::vec3> position,
                        std::optional<glm::quat> rotation) {
  return Instantiate(prefab.root(), parent, position, rotation);
}

GameObject* Instantiate(const PrefabRef& prefab, Transform* parent, std::optional<glm::vec3> position,
                        std::optional<glm::quat> rotation) {
  if (!prefab) {
    log::Error("Instantiate: the prefab is missing");
    return nullptr;
  }
  return Instantiate(*prefab, parent, position, rotation);
}

}  // namespace bg
