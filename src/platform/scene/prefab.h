#pragma once
// Prefabs: object templates from content/prefabs/<name>.json, and Instantiate, which makes an
// independent deep copy of a prefab or of a live object (references inside the copied hierarchy
// point into the copy; references to objects outside it are kept).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/fields.h"
#include "platform/scene/world.h"

namespace bg {

class Prefab {
 public:
  const std::string& name() const { return m_name; }
  const std::string& path() const { return m_path; }
  // The built template. It never enters the world and never wakes; Instantiate copies it.
  const GameObject* root() const { return m_root; }
  int objectCount() const { return static_cast<int>(m_stage.objects().size()); }
  // Objects of the template by their file id, so a scene can point into an instance ("tent1/door").
  const std::unordered_map<std::string, GameObject*>& ids() const { return m_ids; }

 private:
  friend class PrefabLoader;
  std::string m_name, m_path;
  Stage m_stage;
  GameObject* m_root = nullptr;
  std::unordered_map<std::string, GameObject*> m_ids;
};

class Prefabs {
 public:
  // Loads and caches content/prefabs/<name>.json. Null (and the reason in the log) when it is
  // missing or broken.
  static PrefabRef Get(std::string_view name, std::string* error = nullptr);
  // Forgets every cached prefab (content root changed, tests).
  static void Clear();
};

// The copy is created under parent (keeping the original's local pose) unless position/rotation
// give its world pose. Every field is set before any Awake of the copy. Null on failure (logged).
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                        std::optional<glm::vec3> position = std::nullopt,
                        std::optional<glm::quat> rotation = std::nullopt);
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr,
                        std::optional<glm::vec3> position = std::nullopt,
                        std::optional<glm::quat> rotation = std::nullopt);
GameObject* Instantiate(const PrefabRef& prefab, Transform* parent = nullptr,
                        std::optional<glm::vec3> position = std::nullopt,
                        std::optional<glm::quat> rotation = std::nullopt);

// Copies the object of a component and returns the copy's matching component.
template <class T>
  requires std::is_base_of_v<Component, T>
T* Instantiate(const T* original, Transform* parent = nullptr, std::optional<glm::vec3> position = std::nullopt,
               std::optional<glm::quat> rotation = std::nullopt) {
  if (!original) return nullptr;
  GameObject* source = original->gameObject();
  GameObject* copy = Instantiate(static_cast<const GameObject*>(source), parent, position, rotation);
  if (!copy) return nullptr;
  const auto& from = source->components();
  const auto& to = copy->components();
  for (size_t i = 0, j = 0; i < from.size() && j < to.size(); ++i) {
    if (from[i]->destroyRequested()) continue;
    if (from[i].get() == original) return dynamic_cast<T*>(to[j].get());
    ++j;
  }
  return copy->GetComponent<T>();
}

}  // namespace bg
