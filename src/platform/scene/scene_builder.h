#pragma once
// Builds the node trees of scene and prefab files onto a Stage, a few objects at a time if asked,
// and copies live hierarchies. Used by SceneManager, Prefabs and Instantiate. Platform-only: it
// walks the JSON library's values directly (platform/text/json_internal.h).
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/scene/fields.h"
#include "platform/text/json_internal.h"
#include "platform/scene/world.h"

namespace bg {

class SceneBuilder {
 public:
  SceneBuilder(Stage& stage, std::string file);

  // Queues nodes (a JSON array of nodes, or one node) to build under parent.
  void Add(const Json& nodes, Transform* parent = nullptr);
  // Builds queued nodes until about maxObjects objects exist or the queue is empty (<= 0: all).
  // False on error.
  bool Step(int maxObjects = 0);
  bool done() const { return m_queue.empty(); }
  // Resolves the references once everything is built. False on error.
  bool Finish();

  int builtObjects() const { return static_cast<int>(m_stage.objects().size()); }
  const std::string& error() const { return m_ctx.error(); }
  const std::vector<std::string>& warnings() const { return m_ctx.warnings(); }
  const std::unordered_map<std::string, GameObject*>& ids() const { return m_ids; }

  // How many objects a node array makes (prefab instances count their whole template).
  static int CountObjects(const Json& nodes, int depth = 0);

  // Levels of "children" a file may nest; deeper is an error (it would only come from a broken or
  // hostile file, and every walk over a hierarchy would pay for it).
  static constexpr int kMaxDepth = 128;

 private:
  struct Pending {
    const Json* node;
    Transform* parent;
    std::string parentPath;
    int depth = 0;  // 0 for the nodes given to Add
  };
  bool BuildNode(const Pending& p);
  bool BuildInstance(const Pending& p, const std::string& prefabName);
  bool ApplyObjectKeys(GameObject* go, const Json& node, bool warnUnknown);
  bool AddComponents(GameObject* go, const Json& list);
  bool ApplyOverrides(GameObject* root, const Json& overrides, const std::string& prefabName);
  bool RegisterId(const Json& node, GameObject* go);
  void QueueChildren(const Json& node, GameObject* go, const std::string& path, int depth);

  Stage& m_stage;
  FieldReadContext m_ctx;
  std::deque<Pending> m_queue;
  std::unordered_map<std::string, GameObject*> m_ids;
};

// Copies original (and its children, components and field values) onto stage. map receives every
// original object and component with its copy; references inside the copy are remapped through it.
// Null (with error set) when a component type cannot be made by name.
GameObject* CopyHierarchy(const GameObject* original, Stage& stage, RefRemap& map, std::string& error);

// Writes objects (with their children) as a scene file {"objects": [...]}: for tools and tests.
// Objects that references point at get generated ids. Empty (error set) when a reference leaves
// the written objects or a component type is not registered.
Json WriteObjects(const std::vector<const GameObject*>& roots, std::string& error);

// Reads a JSON file (comments allowed); the error gives line and column.
bool ReadJsonFile(const std::string& path, Json& out, std::string& error);

}  // namespace bg
