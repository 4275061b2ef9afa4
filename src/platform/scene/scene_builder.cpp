/*
 * Turns JSON into GameObjects on a Stage, copies object hierarchies, and writes hierarchies back
 * to JSON. Building runs Add, then Step until the queue is empty, then Finish, which resolves
 * references by id. One context, m_ctx, carries the current object path, the pending references
 * and the failure that stops the work. Prefab instances go through CopyHierarchy, whose map from
 * originals to copies also lets the builder find the copied objects by id.
 */
#include "platform/scene/scene_builder.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/scene/layers.h"
#include "platform/scene/prefab.h"
#include "platform/scene/registry.h"

namespace bg {
namespace {

// These lists drive the typo warnings, and ApplyOverrides uses kNodeKeys to tell object settings
// from component names, so a new object key must be added here as well as in ApplyObjectKeys.
constexpr std::string_view kNodeKeys[] = {"name", "id", "tag", "layer", "active", "transform", "components", "children"};
constexpr std::string_view kInstanceKeys[] = {"prefab", "name",       "id",       "tag",      "layer",
                                              "active", "transform", "components", "children", "overrides"};

// A place farther out than this is a typing slip, and would wreck what is built from positions
// (the navmesh grid, physics broadphase) rather than show a far-off wall.
constexpr float kMaxCoordinate = 100000.0f;
constexpr float kMaxScale = 10000.0f;

bool WithinRange(const glm::vec3& v, float limit) {
  for (int i = 0; i < 3; ++i)
    if (!(std::abs(v[i]) <= limit)) return false;  // also refuses NaN
  return true;
}

template <size_t N>
bool Listed(const std::string_view (&keys)[N], std::string_view key) {
  for (std::string_view k : keys)
    if (k == key) return true;
  return false;
}

// Line and column of a byte offset, for parse errors.
void LineColumn(const std::string& text, size_t offset, size_t& line, size_t& column) {
  line = 1;
  column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

}  // namespace

bool ReadJsonFile(const std::string& path, Json& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": file not found";
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  try {
    out = Json::parse(text, nullptr, true, /*ignore_comments=*/true);
  } catch (const Json::parse_error& e) {
    size_t line = 0, column = 0;
    // The parser counts bytes from 1, hence the minus one. A byte of 0 stays 0, since the unsigned
    // subtraction would wrap to a huge offset and report the end of the text.
    LineColumn(text, e.byte > 0 ? e.byte - 1 : 0, line, column);
    // nlohmann's text starts with "[json.exception.parse_error.101] parse error at line..."; keep the reason.
    std::string reason = e.what();
    if (const size_t colon = reason.find(": "); colon != std::string::npos) reason = reason.substr(colon + 2);
    error = path + ":" + std::to_string(line) + ":" + std::to_string(column) + ": JSON error: " + reason;
    return false;
  }
  return true;
}

SceneBuilder::SceneBuilder(Stage& stage, std::string file) : m_stage(stage) { m_ctx.file = std::move(file); }

// The queue holds pointers into nodes, so the document must stay alive and unchanged until Step
// has built everything from it. An array adds one root per entry; any other value is queued as it
// is, and BuildNode refuses it if it is not an object.
void SceneBuilder::Add(const Json& nodes, Transform* parent) {
  const std::string parentPath;
  if (nodes.is_array()) {
    for (const Json& n : nodes) m_queue.push_back({&n, parent, parentPath});
  } else {
    m_queue.push_back({&nodes, parent, parentPath});
  }
}

// Prefabs named in the nodes are loaded into the cache to learn their size. An instance of a
// 5-object prefab with 2 plain children counts 5 + 2 = 7. A prefab that fails to load counts as 1,
// and an entry that is not an object as 0.
int SceneBuilder::CountObjects(const Json& nodes, int depth) {
  // Deeper than the builder goes is an error the build reports; the count just stops there.
  if (depth > kMaxDepth) return 0;
  if (nodes.is_array()) {
    int n = 0;
    for (const Json& node : nodes) n += CountObjects(node, depth);
    return n;
  }
  if (!nodes.is_object()) return 0;
  int n = 1;
  if (auto p = nodes.find("prefab"); p != nodes.end() && p->is_string())
    if (PrefabRef prefab = Prefabs::Get(p->get<std::string>())) n = prefab->objectCount();
  if (auto c = nodes.find("children"); c != nodes.end()) n += CountObjects(*c, depth + 1);
  return n;
}

// True means nothing has failed, not that the queue is empty. A maxObjects of 0 or less sets no
// limit. The limit is tested between nodes and an instance is built whole, so it can be passed:
// with a limit of 10 and 8 built, a prefab of 5 brings the count to 13.
bool SceneBuilder::Step(int maxObjects) {
  const size_t start = m_stage.objects().size();
  while (!m_queue.empty() && !m_ctx.failed()) {
    if (maxObjects > 0 && m_stage.objects().size() - start >= static_cast<size_t>(maxObjects)) break;
    // The entry is copied and removed before the build because QueueChildren pushes onto the front
    // of the same queue; popping afterwards would drop the first child instead.
    const Pending p = m_queue.front();
    m_queue.pop_front();
    if (!BuildNode(p)) break;
  }
  return !m_ctx.failed();
}

bool SceneBuilder::RegisterId(const Json& node, GameObject* go) {
  auto id = node.find("id");
  if (id == node.end()) return true;
  if (!id->is_string() || id->get<std::string>().empty()) return m_ctx.Fail("\"id\" must be a non-empty string");
  auto [it, added] = m_ids.emplace(id->get<std::string>(), go);
  if (!added) return m_ctx.Fail("the id \"" + it->first + "\" is used twice in this file");
  return true;
}

// Shared by plain nodes, instances and overrides. A missing key leaves the object's value alone,
// which lets an instance or override change just what it names. When a value is refused, the keys
// handled before it stay applied.
bool SceneBuilder::ApplyObjectKeys(GameObject* go, const Json& node, bool warnUnknown) {
  if (auto name = node.find("name"); name != node.end()) {
    if (!name->is_string()) return m_ctx.Fail("\"name\" must be a string, got " + detail::Describe(*name));
    go->name = name->get<std::string>();
  }
  if (auto tag = node.find("tag"); tag != node.end()) {
    if (!tag->is_string()) return m_ctx.Fail("\"tag\" must be a string, got " + detail::Describe(*tag));
    go->tag = tag->get<std::string>();
  }
  if (auto layer = node.find("layer"); layer != node.end()) {
    int value = -1;
    if (layer->is_string()) {
      value = Layers::NameToLayer(layer->get<std::string>());
      if (value < 0) return m_ctx.Fail("unknown layer \"" + layer->get<std::string>() + "\" (see layers.json)");
    } else if (layer->is_number_integer()) {
      value = layer->get<int>();
      if (value < 0 || value >= Layers::kCount) return m_ctx.Fail("layer " + layer->dump() + " is not 0 to 31");
    } else {
      return m_ctx.Fail("\"layer\" must be a layer name or number, got " + detail::Describe(*layer));
    }
    go->layer = value;
  }
  if (auto active = node.find("active"); active != node.end()) {
    if (!active->is_boolean()) return m_ctx.Fail("\"active\" must be true or false, got " + detail::Describe(*active));
    go->SetActive(active->get<bool>());
  }
  if (auto t = node.find("transform"); t != node.end()) {
    if (!t->is_object()) return m_ctx.Fail("\"transform\" must be an object, got " + detail::Describe(*t));
    Transform* tr = go->transform();
    m_ctx.Push("transform");
    for (auto it = t->begin(); it != t->end() && !m_ctx.failed(); ++it) {
      m_ctx.Push(it.key());
      if (it.key() == "position") {
        glm::vec3 p{0};
        if (FieldTraits<glm::vec3>::Read(View(*it), p, m_ctx)) {
          if (!WithinRange(p, kMaxCoordinate))
            return m_ctx.Fail(it->dump() + " is out of range: each coordinate must be within " +
                              std::to_string(static_cast<int>(kMaxCoordinate)) + " m of the parent");
          tr->SetLocalPosition(p);
        }
      } else if (it.key() == "rotation") {
        glm::quat q{1, 0, 0, 0};
        if (FieldTraits<glm::quat>::Read(View(*it), q, m_ctx)) tr->SetLocalRotation(q);
      } else if (it.key() == "scale") {
        // One number scales all three axes, so 2 becomes (2, 2, 2). The comma expression assigns s
        // and then yields true.
        glm::vec3 s{1};
        const bool read = it->is_number() ? (s = glm::vec3(static_cast<float>(it->get<double>())), true)
                                          : FieldTraits<glm::vec3>::Read(View(*it), s, m_ctx);
        if (read) {
          if (!WithinRange(s, kMaxScale))
            return m_ctx.Fail(it->dump() + " is out of range: each factor must be within " +
                              std::to_string(static_cast<int>(kMaxScale)));
          tr->SetLocalScale(s);
        }
      } else {
        m_ctx.Warn("unknown transform key (position, rotation, scale)");
      }
      m_ctx.Pop();
    }
    m_ctx.Pop();
    if (m_ctx.failed()) return false;
  }
  // Overrides pass false because their other keys are component names, which ApplyOverrides checks
  // itself.
  if (warnUnknown)
    for (auto it = node.begin(); it != node.end(); ++it)
      if (node.contains("prefab") ? !Listed(kInstanceKeys, it.key()) : !Listed(kNodeKeys, it.key()))
        m_ctx.Warn("unknown key \"" + it.key() + "\" (a typo?)");
  return true;
}

bool SceneBuilder::AddComponents(GameObject* go, const Json& list) {
  if (!list.is_array()) return m_ctx.Fail("\"components\" must be an array, got " + detail::Describe(list));
  for (const Json& entry : list) {
    const auto type = entry.is_object() ? entry.find("type") : entry.end();
    if (!entry.is_object() || type == entry.end() || !type->is_string())
      return m_ctx.Fail("a component needs {\"type\": \"Name\", ...fields}, got " + detail::Describe(entry));
    const std::string typeName = type->get<std::string>();
    if (typeName == "Transform")
      return m_ctx.Fail("Transform is not a component entry; use the object's \"transform\"");
    std::unique_ptr<Component> made = ComponentRegistry::Create(typeName);
    if (!made) return m_ctx.Fail("unknown component type \"" + typeName + "\"");
    Component* c = go->AddComponent(std::move(made));
    if (auto enabled = entry.find("enabled"); enabled != entry.end()) {
      if (!enabled->is_boolean()) return m_ctx.Fail(typeName + ": \"enabled\" must be true or false");
      c->SetEnabled(enabled->get<bool>());
    }
    m_ctx.component = typeName;
    const bool ok = ReadFields(*c, View(entry), m_ctx, false, {"type", "enabled"});
    m_ctx.component.clear();
    if (!ok) return false;
  }
  return true;
}

// Makes the build depth-first: if A has children B and C while its sibling D is waiting, the queue
// becomes B, C, D, and B's own children then go ahead of C. The parent must already exist, as its
// Transform is stored in the queue entries. An empty "children" array is accepted even at the
// depth limit.
void SceneBuilder::QueueChildren(const Json& node, GameObject* go, const std::string& path, int depth) {
  auto children = node.find("children");
  if (children == node.end()) return;
  if (!children->is_array()) {
    m_ctx.Fail("\"children\" must be an array, got " + detail::Describe(*children));
    return;
  }
  if (!children->empty() && depth >= kMaxDepth) {
    m_ctx.Fail("\"children\" nest deeper than " + std::to_string(kMaxDepth) + " levels");
    return;
  }
  // Children go to the front, in order, so the file's order is the build order.
  for (auto it = children->rbegin(); it != children->rend(); ++it)
    m_queue.push_front({&*it, go->transform(), path, depth + 1});
}

bool SceneBuilder::BuildNode(const Pending& p) {
  const Json& node = *p.node;
  m_ctx.object = p.parentPath.empty() ? "(root)" : p.parentPath + "/?";
  if (!node.is_object()) return m_ctx.Fail("an object entry must be a JSON object, got " + detail::Describe(node));
  if (auto prefab = node.find("prefab"); prefab != node.end()) {
    if (!prefab->is_string()) return m_ctx.Fail("\"prefab\" must be a prefab name");
    return BuildInstance(p, prefab->get<std::string>());
  }
  std::string name = "GameObject";
  // A name of the wrong type falls back to the default here; ApplyObjectKeys reads the key again
  // and reports the error.
  if (auto n = node.find("name"); n != node.end() && n->is_string()) name = n->get<std::string>();
  const std::string path = p.parentPath.empty() ? name : p.parentPath + "/" + name;
  m_ctx.object = path;
  GameObject* go = m_stage.Create(name, p.parent);
  if (!RegisterId(node, go) || !ApplyObjectKeys(go, node, true)) return false;
  if (auto list = node.find("components"); list != node.end() && !AddComponents(go, *list)) return false;
  QueueChildren(node, go, path, p.depth);
  return !m_ctx.failed();
}

bool SceneBuilder::BuildInstance(const Pending& p, const std::string& prefabName) {
  const Json& node = *p.node;
  std::string why;
  // Get refuses a prefab that is still being built, so a prefab that contains itself, directly or
  // through another, ends as an error here instead of recursing without end.
  PrefabRef prefab = Prefabs::Get(prefabName, &why);
  if (!prefab) return m_ctx.Fail("prefab \"" + prefabName + "\" could not be used: " + why);
  RefRemap map;
  std::string error;
  GameObject* root = CopyHierarchy(prefab->root(), m_stage, map, error);
  if (!root) return m_ctx.Fail(error);
  if (p.parent) root->transform()->SetParent(p.parent, false);
  const std::string path = p.parentPath.empty() ? root->name : p.parentPath + "/" + root->name;
  m_ctx.object = path;
  if (!RegisterId(node, root) || !ApplyObjectKeys(root, node, true)) return false;
  // Worked out again because ApplyObjectKeys may have renamed the root: an instance of "tent"
  // named "tent1" reports later errors, and places its children, under "tent1".
  const std::string instancePath = p.parentPath.empty() ? root->name : p.parentPath + "/" + root->name;
  m_ctx.object = instancePath;
  // Ids inside a prefab can be reached only when the instance has an id itself. With the id
  // "tent1", the template's "door" is looked up in map and its copy is registered as "tent1/door".
  // The template's own object must not be registered, as it belongs to the prefab's stage.
  if (auto id = node.find("id"); id != node.end())
    for (auto& [innerId, original] : prefab->ids())
      if (Object* copy = detail::RemapObject(original, map))
        m_ids.emplace(id->get<std::string>() + "/" + innerId, static_cast<GameObject*>(copy));
  // Overrides run before the instance's extra components and children are added, so they reach
  // just what the prefab itself contains.
  if (auto o = node.find("overrides"); o != node.end() && !ApplyOverrides(root, *o, prefabName)) return false;
  if (auto list = node.find("components"); list != node.end() && !AddComponents(root, *list)) return false;
  QueueChildren(node, root, instancePath, p.depth);
  return !m_ctx.failed();
}

bool SceneBuilder::ApplyOverrides(GameObject* root, const Json& overrides, const std::string& prefabName) {
  if (!overrides.is_object())
    return m_ctx.Fail("\"overrides\" must be an object {\"path/in/prefab\": {...}}, got " + detail::Describe(overrides));
  const std::string rootPath = m_ctx.object;
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    const std::string& where = it.key();
    // An empty key or "." means the instance root. Under "camp/tent1", the key "door" reports its
    // errors as "camp/tent1/door".
    Transform* target = where.empty() || where == "." ? root->transform() : root->transform()->Find(where);
    m_ctx.object = rootPath + (where.empty() || where == "." ? "" : "/" + where);
    if (!target) return m_ctx.Fail("prefab \"" + prefabName + "\" has no object \"" + where + "\" to override");
    if (!it->is_object()) return m_ctx.Fail("an override must be an object, got " + detail::Describe(*it));
    GameObject* go = target->gameObject();
    if (!ApplyObjectKeys(go, *it, false)) return false;
    for (auto entry = it->begin(); entry != it->end(); ++entry) {
      // ApplyObjectKeys has dealt with these keys. Whatever is left is taken as a component's type
      // name, so a misspelt object key ends in the "has no component" error.
      if (Listed(kNodeKeys, entry.key())) continue;
      Component* found = nullptr;
      // The first component of the type wins, so an override cannot reach a second one of the same
      // type on the same object.
      for (auto& c : go->components())
        if (c->TypeName() == entry.key()) {
          found = c.get();
          break;
        }
      if (!found) return m_ctx.Fail("has no component " + entry.key() + " to override");
      m_ctx.component = entry.key();
      const bool ok = ReadFields(*found, View(*entry), m_ctx, /*partial=*/true, {"type", "enabled"});
      if (ok)
        if (auto enabled = entry->find("enabled"); enabled != entry->end() && enabled->is_boolean())
          found->SetEnabled(enabled->get<bool>());
      m_ctx.component.clear();
      if (!ok) return false;
    }
  }
  m_ctx.object = rootPath;
  return true;
}

// Run it once Step has emptied the queue: by then all ids are registered, so a reference may name
// an object that comes later in the file. The first reference that cannot be resolved ends the
// loop, and those before it stay set.
bool SceneBuilder::Finish() {
  if (m_ctx.failed()) return false;
  for (const FieldReadContext::PendingRef& p : m_ctx.pending()) {
    auto it = m_ids.find(p.id);
    if (it == m_ids.end()) return m_ctx.FailAt(p.where, "reference to unknown id \"" + p.id + "\"");
    std::string error;
    if (!p.resolve(it->second, p.component, p.out, error))
      return m_ctx.FailAt(p.where, "reference \"" + p.id + "\" (" + it->second->name + ") " + error);
  }
  m_ctx.pending().clear();
  return true;
}

// ---- copies -----------------------------------------------------------------------------------------

namespace {

struct CopyPair {
  Component* from;
  Component* to;
};

// Goes parent before child and adds to the stage, which owns the copies. Null means a component
// type was not registered; the objects made until then stay in the stage, so the caller has to
// give it up.
GameObject* CopyObjects(const GameObject* original, Stage& stage, Transform* parent, RefRemap& map,
                        std::vector<CopyPair>& pairs, std::string& error) {
  GameObject* copy = stage.Create(original->name, parent);
  copy->tag = original->tag;
  copy->layer = original->layer;
  const Transform* from = original->transform();
  Transform* to = copy->transform();
  to->SetLocalPosition(from->localPosition());
  to->SetLocalRotation(from->localRotation());
  to->SetLocalScale(from->localScale());
  map[original] = copy;
  map[from] = to;
  for (auto& c : original->components()) {
    // The new object already has its Transform, so copying that component would add a second one.
    // Components waiting to be destroyed are left out too, and the component form of Instantiate
    // skips them in the same way to match positions.
    if (c.get() == from || c->destroyRequested()) continue;
    // Applied to a reference to a polymorphic object, typeid gives the actual derived type, which
    // is the key the registry needs.
    const Component& kind = *c;
    std::unique_ptr<Component> made = ComponentRegistry::Create(std::type_index(typeid(kind)));
    if (!made) {
      error = "cannot copy '" + original->name + "': component " + c->TypeName() +
              " is not registered (BG_REGISTER_COMPONENT)";
      return nullptr;
    }
    Component* added = copy->AddComponent(std::move(made));
    added->SetEnabled(c->enabled());
    map[c.get()] = added;
    pairs.push_back({c.get(), added});
  }
  for (Transform* child : from->children()) {
    if (child->gameObject()->destroyRequested()) continue;
    if (!CopyObjects(child->gameObject(), stage, to, map, pairs, error)) return nullptr;
  }
  copy->SetActive(original->activeSelf());
  return copy;
}

}  // namespace

// The map is also a result for the caller: it links the original objects, Transforms and
// components to their copies, and BuildInstance uses it to turn template ids into ids of the
// instance.
GameObject* CopyHierarchy(const GameObject* original, Stage& stage, RefRemap& map, std::string& error) {
  if (!original) {
    error = "nothing to copy";
    return nullptr;
  }
  std::vector<CopyPair> pairs;
  GameObject* root = CopyObjects(original, stage, nullptr, map, pairs, error);
  if (!root) return nullptr;
  // Fields after every object exists, so references inside the copy find their targets.
  for (const CopyPair& p : pairs) CopyFields(*p.from, *p.to, map);
  return root;
}

// ---- writing ----------------------------------------------------------------------------------------

namespace {

// An empty string marks an object as part of the file but with no id so far.
void Collect(const GameObject* go, std::unordered_map<const GameObject*, std::string>& inFile) {
  inFile.emplace(go, "");
  for (Transform* child : go->transform()->children()) Collect(child->gameObject(), inFile);
}

// Values equal to a new object's defaults are left out, since the builder gives them back on
// reading: the tag "Untagged", layer 0, active, a zero position. A changed default in GameObject
// must be changed here too.
Json WriteNode(const GameObject* go, FieldWriteContext& ctx,
               const std::unordered_map<const GameObject*, std::string>& ids) {
  Json node = {{"name", go->name}};
  if (auto id = ids.find(go); id != ids.end() && !id->second.empty()) node["id"] = id->second;
  if (go->tag != "Untagged") node["tag"] = go->tag;
  if (go->layer != 0) {
    const std::string& layerName = Layers::LayerToName(go->layer);
    node["layer"] = layerName.empty() ? Json(go->layer) : Json(layerName);
  }
  if (!go->activeSelf()) node["active"] = false;
  const Transform* t = go->transform();
  Json pose = Json::object();
  FieldWriteContext plain;
  if (t->localPosition() != glm::vec3(0)) pose["position"] = Unwrap(FieldTraits<glm::vec3>::Write(t->localPosition(), plain));
  if (t->localRotation() != glm::quat(1, 0, 0, 0))
    pose["rotation"] = Unwrap(FieldTraits<glm::quat>::Write(t->localRotation(), plain));
  if (t->localScale() != glm::vec3(1)) pose["scale"] = Unwrap(FieldTraits<glm::vec3>::Write(t->localScale(), plain));
  if (!pose.empty()) node["transform"] = pose;
  Json components = Json::array();
  for (auto& c : go->components()) {
    if (c.get() == t || c->destroyRequested()) continue;
    const Component& kind = *c;
    const std::string* type = ComponentRegistry::NameOf(std::type_index(typeid(kind)));
    if (!type) {
      // The first error is kept and the walk goes on; WriteObjects then drops the entire result.
      if (ctx.error.empty()) ctx.error = "'" + go->name + "': component " + c->TypeName() + " is not registered";
      continue;
    }
    Json entry = {{"type", *type}};
    if (!c->enabled()) entry["enabled"] = false;
    entry.update(Unwrap(WriteFields(*c, ctx)));
    components.push_back(std::move(entry));
  }
  if (!components.empty()) node["components"] = std::move(components);
  Json children = Json::array();
  for (Transform* child : t->children())
    if (!child->gameObject()->destroyRequested()) children.push_back(WriteNode(child->gameObject(), ctx, ids));
  if (!children.empty()) node["children"] = std::move(children);
  return node;
}

}  // namespace

Json WriteObjects(const std::vector<const GameObject*>& roots, std::string& error) {
  std::unordered_map<const GameObject*, std::string> ids;
  for (const GameObject* root : roots) Collect(root, ids);
  int next = 0;
  FieldWriteContext ctx;
  // Gives out ids on demand, so objects that nothing refers to get none. The first object asked
  // for becomes "o1", the next "o2", and a repeated request returns the same id. An object outside
  // the given roots yields an empty string.
  ctx.idOf = [&](const GameObject* go) -> std::string {
    auto it = ids.find(go);
    if (it == ids.end()) return "";
    if (it->second.empty()) it->second = "o" + std::to_string(++next);
    return it->second;
  };
  // The first pass hands out ids to whatever references point at; the second writes them.
  for (int pass = 0; pass < 2; ++pass) {
    // Built afresh in both passes. If A is written before B and B refers to A, A receives "o1"
    // after its node was made without an id; the second pass finds "o1" in ids and writes it.
    Json objects = Json::array();
    for (const GameObject* root : roots) objects.push_back(WriteNode(root, ctx, ids));
    if (!ctx.error.empty()) {
      error = ctx.error;
      return Json();
    }
    if (pass == 1) return Json{{"objects", std::move(objects)}};
  }
  return Json();
}

}  // namespace bg
