/*
 * Turns the scene's colliders into world-space triangles, has them built or loaded as a navmesh,
 * and answers path and nearest-point queries on it. One heap-allocated state, reached through
 * State(), holds the settings, mesh, query, crowd and agent list that these functions share. A
 * build replaces mesh, query and crowd together and then puts the listed agents into the new
 * crowd. Queries build on demand, but only while no build has been attempted since the state was
 * created or last cleared.
 */
#include "platform/nav/navigation.h"

#include <DetourAlloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh_source.h"
#include "platform/nav/nav_state.h"
#include "platform/nav/navmesh_builder.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/data_folder.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"

namespace bg {


namespace nav {
// A corridor longer than this is cut off at its far end, which CalculatePath then reports as a
// partial path.
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 512;
constexpr int kQueryNodes = 8192;
namespace {

// Created by the first State() call and deleted by DestroyState(); null outside that span.
NavState* g_state = nullptr;

}  // namespace

std::string DefaultCacheFolder() { return DataFolder::Path() + "/navcache"; }

// Detour lets a polygon through when it shares at least one bit with the include flags. BuildTile
// gives walkable polygons flag 1 and others 0, so the zeros stay closed.
NavState::NavState() { filter.setIncludeFlags(0xffff); }

NavState::~NavState() { FreeMesh(); }

// Crowd indices are reset first because they mean nothing once the crowd is gone. Nulling the
// pointers makes a second call harmless, such as the destructor running after Clear(), since
// Detour's free functions accept null.
void NavState::FreeMesh() {
  for (NavAgent* a : agents) a->crowdIndexRef() = -1;
  dtFreeCrowd(crowd);
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
  crowd = nullptr;
  query = nullptr;
  mesh = nullptr;
}

NavState& State() {
  if (!g_state) g_state = new NavState();
  NavState& s = *g_state;
  if (s.settingsStamp.Stale()) {
    // Marked before loading because LoadSettings calls State() itself: the nested call must find
    // the stamp fresh, or it would recurse without end.
    s.settingsStamp.Mark();
    s.settings = NavSettings{};  // a root without the file builds with the built-in settings
    Navigation::LoadSettings(ContentPath("physics/navigation.json"));
  }
  return s;
}

// Lets callers ask about the navmesh without creating the state or reading the settings file.
NavState* ExistingState() { return g_state; }

void DestroyState() {
  delete g_state;
  g_state = nullptr;
}

bool Nearest(const glm::vec3& p, const glm::vec3& halfExtents, dtPolyRef& ref, glm::vec3& out) {
  NavState& s = State();
  ref = 0;
  if (!s.query) return false;
  float nearest[3];
  const float ext[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
  const float pos[3] = {p.x, p.y, p.z};
  // Detour reports success with a zero reference when the box holds no polygon, so both are
  // tested. `out` is untouched on failure.
  if (dtStatusFailed(s.query->findNearestPoly(pos, ext, &s.filter, &ref, nearest)) || ref == 0) return false;
  out = glm::vec3(nearest[0], nearest[1], nearest[2]);
  return true;
}

}  // namespace nav

// ---- geometry -----------------------------------------------------------------------------------

void NavGeometry::AddBox(const glm::mat4& m, const glm::vec3& centre, const glm::vec3& size) {
  // Vertices of earlier colliders are already in the list, so the new indices start after them.
  const int base = static_cast<int>(vertices.size() / 3);
  const glm::vec3 h = size * 0.5f;
  // The bits of i choose the sign per axis: i = 5 (binary 101) is the corner at +x, -y, +z.
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 local = centre + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    const glm::vec3 w = glm::vec3(m * glm::vec4(local, 1.0f));
    vertices.insert(vertices.end(), {w.x, w.y, w.z});
  }
  // Corner bit 0 = +x, bit 1 = +y, bit 2 = +z; two triangles per face.
  static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  // With base 8 the first face becomes the triangles 8 9 11 and 8 11 10.
  for (const auto& f : faces)
    triangles.insert(triangles.end(), {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
}

void NavGeometry::AddMesh(const glm::mat4& m, const std::vector<glm::vec3>& positions,
                          const std::vector<uint32_t>& indices) {
  const int base = static_cast<int>(vertices.size() / 3);
  for (const glm::vec3& p : positions) {
    const glm::vec3 w = glm::vec3(m * glm::vec4(p, 1.0f));
    vertices.insert(vertices.end(), {w.x, w.y, w.z});
  }
  // Leftover indices that do not fill a triangle are dropped: seven indices give two triangles.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    // Such an index would reach into the vertices of another collider or past the end of the list,
    // so the whole triangle is left out.
    if (indices[i] >= positions.size() || indices[i + 1] >= positions.size() || indices[i + 2] >= positions.size())
      continue;
    triangles.insert(triangles.end(), {base + static_cast<int>(indices[i]), base + static_cast<int>(indices[i + 1]),
                                       base + static_cast<int>(indices[i + 2])});
  }
}

NavGeometry Navigation::CollectSceneGeometry() {
  const NavSettings& settings = nav::State().settings;
  NavGeometry g;
  for (const auto& owned : World::Get().objects()) {
    GameObject* go = owned.get();
    if (go->destroyRequested() || !go->activeInHierarchy()) continue;
    const NavMeshSource* source = go->GetComponent<NavMeshSource>();
    // A disabled NavMeshSource counts as none, which brings the layer and Rigidbody rules back.
    const bool marked = source && source->enabled();
    if (marked && !source->include) continue;
    for (const auto& c : go->components()) {
      auto* collider = dynamic_cast<Collider*>(c.get());
      if (!collider || !collider->enabled() || collider->destroyRequested() || collider->isTrigger) continue;
      // A mark with `include` true skips both tests here, but not the enabled and trigger tests
      // above.
      if (!marked && (!(LayerMask::Bit(go->layer) & settings.sourceLayers) || collider->attachedRigidbody())) continue;
      const glm::mat4& m = go->transform()->localToWorldMatrix();
      // Other collider shapes match neither cast and add nothing, even when marked. The mesh
      // centre is applied in local space, before the object's matrix, as AddBox does with its own
      // centre.
      if (auto* box = dynamic_cast<BoxCollider*>(collider))
        g.AddBox(m, box->center, box->size);
      else if (auto* mesh = dynamic_cast<MeshCollider*>(collider))
        g.AddMesh(glm::translate(m, mesh->center), mesh->positions(), mesh->indices());
    }
  }
  return g;
}

// ---- building -----------------------------------------------------------------------------------

bool Navigation::Build() { return BuildFrom(CollectSceneGeometry()); }

bool Navigation::BuildFrom(const NavGeometry& geometry) {
  nav::NavState& s = nav::State();
  // Set whatever the outcome, so that queries in a scene with nothing walkable do not start a
  // build each time.
  s.buildAttempted = true;
  const auto t0 = std::chrono::steady_clock::now();
  BuildInfo info;
  info.key = nav::GeometryKey(geometry, s.settings);

  if (!s.cacheFolderSet) {
    // Resolved only now: touching the data folder creates it, and tests choose their own.
    s.cacheFolderSet = true;
    s.cacheFolder = nav::DefaultCacheFolder();
  }
  std::optional<nav::NavTiles> tiles;
  if (!geometry.empty()) {
    tiles = nav::LoadCached(s.cacheFolder, info.key);
    info.fromCache = tiles.has_value();
  }
  dtNavMesh* mesh = nullptr;
  // The second round exists for cached tiles that do not form a mesh: `tiles` is empty again by
  // then, so they are built afresh. Fresh tiles that fail end the loop at once.
  for (int attempt = 0; attempt < 2 && !mesh; ++attempt) {
    if (!tiles && !geometry.empty()) {
      info.fromCache = false;
      const auto b0 = std::chrono::steady_clock::now();
      tiles = nav::BuildNavTiles(geometry, s.settings);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - b0).count();
      // Only the Recast time counts. At the default of 100 ms, a 40 ms build is simply repeated
      // next time and a 300 ms one is stored.
      if (tiles && ms >= s.settings.cacheMinBuildMilliseconds)
        info.wroteCache = nav::StoreCached(s.cacheFolder, info.key, *tiles);
    }
    if (!tiles) break;
    info.polygons = tiles->polygons;
    // Empties `tiles` into the mesh, which is why the cache has to be written before this.
    mesh = tiles->CreateMesh();
    tiles.reset();
    if (!mesh) {
      if (!info.fromCache) break;
      log::Warn("navigation: the cached navmesh does not load; building it again");
    }
  }

  // The previous navmesh stays in use up to here and goes even when the build failed, so a failure
  // leaves no navmesh rather than one of older geometry.
  s.FreeMesh();
  if (!mesh) {
    // A scene without walkable ground (start-up, menus) simply has no navmesh.
    if (geometry.empty())
      log::Debug("navigation: no navmesh sources in the scene");
    else
      log::Warn("navigation: no navmesh: nothing walkable in %zu triangles", geometry.triangles.size() / 3);
    s.info = info;
    return false;
  }
  s.mesh = mesh;
  s.query = dtAllocNavMeshQuery();
  s.query->init(mesh, nav::kQueryNodes);
  s.crowd = dtAllocCrowd();
  // Callers can change the settings through settings() without the range checks of LoadSettings,
  // hence the clamp.
  s.crowd->init(std::clamp(s.settings.maxAgents, 1, 4096), s.settings.maxAgentRadius, mesh);
  info.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  s.info = info;
  log::Info("navigation: navmesh of %d polygons %s in %.0f ms", info.polygons, info.fromCache ? "loaded" : "built",
            info.milliseconds);
  // Loops over a copy, so it stays valid even if joining the crowd changes the list.
  const std::vector<NavAgent*> agents = s.agents;
  for (NavAgent* a : agents) nav::AddToCrowd(a);
  return true;
}

bool Navigation::isBuilt() {
  nav::NavState* s = nav::ExistingState();
  return s && s->mesh;
}

void Navigation::Clear() {
  if (nav::NavState* s = nav::ExistingState()) {
    s->FreeMesh();
    // Allows the next query to build again; without this, queries would go on failing until
    // somebody called Build().
    s->buildAttempted = false;
  }
}

// ---- queries ------------------------------------------------------------------------------------

bool Navigation::CalculatePath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners) {
  // Snaps both ends to the navmesh, finds a corridor of polygons between them and pulls it
  // straight into corners. Clearing first means the early failures below leave no stale points.
  corners.clear();
  nav::NavState& s = nav::State();
  if (!s.mesh && !s.buildAttempted) Build();
  if (!s.query) return false;
  const glm::vec3 ext(s.settings.sampleExtent);
  dtPolyRef startRef, endRef;
  glm::vec3 start, end;
  if (!nav::Nearest(from, ext, startRef, start) || !nav::Nearest(to, ext, endRef, end)) return false;
  std::vector<dtPolyRef> path(nav::kMaxPathPolys);
  int count = 0;
  const dtStatus status = s.query->findPath(startRef, endRef, &start.x, &end.x, &s.filter, path.data(), &count, nav::kMaxPathPolys);
  if (dtStatusFailed(status) || count == 0) return false;
  // findPath also succeeds when the goal cannot be reached and then ends at the polygon it found
  // closest to it, so the last polygon has to be compared.
  const bool partial = path[count - 1] != endRef;
  glm::vec3 target = end;
  // Moves the goal onto the last polygon reached; the straight path must end inside the corridor.
  if (partial) s.query->closestPointOnPoly(path[count - 1], &end.x, &target.x, nullptr);
  std::vector<float> straight(nav::kMaxCorners * 3);
  int ncorners = 0;
  s.query->findStraightPath(&start.x, &target.x, path.data(), count, straight.data(), nullptr, nullptr, &ncorners,
                            nav::kMaxCorners);
  for (int i = 0; i < ncorners; ++i) corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
  return !partial && !dtStatusDetail(status, DT_PARTIAL_RESULT);
}

bool Navigation::SamplePosition(const glm::vec3& point, float maxDistance, glm::vec3& out) {
  nav::NavState& s = nav::State();
  if (!s.mesh && !s.buildAttempted) Build();
  // Phrased as a negation so that NaN is refused along with zero and negative distances.
  if (!(maxDistance > 0)) return false;
  dtPolyRef ref;
  glm::vec3 nearest;
  if (!nav::Nearest(point, glm::vec3(maxDistance), ref, nearest)) return false;
  // Nearest searches a cube, and this cuts it down to a sphere. With maxDistance 2, a point 1.5
  // away on each axis is about 2.6 away in all and is refused.
  if (glm::distance(nearest, point) > maxDistance) return false;
  out = nearest;
  return true;
}

// ---- settings and cache -------------------------------------------------------------------------

NavSettings& Navigation::settings() { return nav::State().settings; }

// Edits a copy and assigns it only after the checks pass, so a refused file leaves the current
// settings untouched. Keys missing from the file keep their current values.
bool Navigation::LoadSettings(const std::string& path) {
  NavSettings& s = nav::State().settings;
  std::ifstream in(path);
  if (!in) {
    log::Warn("navigation: cannot open %s; using built-in settings", path.c_str());
    return false;
  }
  // With exceptions off, malformed text comes back as a discarded value instead of throwing.
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    log::Warn("navigation: %s is not a JSON object; using built-in settings", path.c_str());
    return false;
  }
  NavSettings n = s;
  // Each number must lie in what a navmesh of a walkable town can use: a cell of a nanometre
  // would take minutes to build, a tile count of 1e300 cannot even be held.
  bool inRange = true;
  auto num = [&](const char* key, auto& field, double min, double max) {
    auto it = j.find(key);
    if (it == j.end()) return;
    // NaN fails the range test below, so wrong types and wrong values take the same path.
    const double v = it->is_number() ? it->get<double>() : std::nan("");
    if (!(v >= min && v <= max)) {
      log::Error("navigation: %s: \"%s\" is %s; it must be a number from %g to %g", path.c_str(), key,
                 it->is_number() ? it->dump().c_str() : "not a number", min, max);
      // Carries on after a bad value so that one load reports all of them.
      inRange = false;
      return;
    }
    // Integer fields lose their fraction: a tileSize of 200.7 becomes 200. The range test comes
    // first, so the cast cannot overflow.
    field = static_cast<std::decay_t<decltype(field)>>(v);
  };
  num("agentRadius", n.agentRadius, 0.0, 5.0);
  num("agentHeight", n.agentHeight, 0.1, 10.0);
  num("agentMaxClimb", n.agentMaxClimb, 0.0, 5.0);
  num("agentMaxSlope", n.agentMaxSlope, 0.0, 90.0);
  num("cellSize", n.cellSize, 0.05, 2.0);
  num("cellHeight", n.cellHeight, 0.02, 2.0);
  num("regionMinSize", n.regionMinSize, 0, 1000);
  num("regionMergeSize", n.regionMergeSize, 0, 1000);
  num("edgeMaxLength", n.edgeMaxLength, 0.0, 1000.0);
  num("edgeMaxError", n.edgeMaxError, 0.1, 10.0);
  num("vertsPerPoly", n.vertsPerPoly, 3, 6);
  num("detailSampleDistance", n.detailSampleDistance, 0.0, 100.0);
  num("detailSampleMaxError", n.detailSampleMaxError, 0.0, 100.0);
  num("tileSize", n.tileSize, 16, 1024);
  num("maxAgents", n.maxAgents, 1, 4096);
  num("maxAgentRadius", n.maxAgentRadius, 0.01, 10.0);
  num("cacheMinBuildMilliseconds", n.cacheMinBuildMilliseconds, 0.0, 1e7);
  num("sampleExtent", n.sampleExtent, 0.01, 1000.0);
  if (!inRange) {
    log::Error("navigation: %s has values out of range; using built-in settings", path.c_str());
    return false;
  }
  if (auto it = j.find("sourceLayers"); it != j.end() && it->is_array()) {
    // A list in the file replaces the mask instead of adding to it. An empty list leaves only
    // objects marked by a NavMeshSource.
    n.sourceLayers = 0;
    for (const auto& name : *it)
      if (name.is_string()) {
        const int layer = LayerMask::NameToLayer(name.get<std::string>());
        if (layer < 0) log::Warn("navigation: %s: unknown layer \"%s\"", path.c_str(), name.get<std::string>().c_str());
        n.sourceLayers |= LayerMask::Bit(layer);
      }
  }
  // The file's own values already passed their ranges; this still catches sizes set earlier
  // through settings() that the file does not override.
  if (n.cellSize <= 0 || n.cellHeight <= 0 || n.agentRadius < 0 || n.agentHeight <= 0) {
    log::Warn("navigation: %s has impossible sizes; using built-in settings", path.c_str());
    return false;
  }
  s = n;
  return true;
}

void Navigation::SetCacheFolder(const std::string& path) {
  nav::NavState& s = nav::State();
  s.cacheFolder = path;
  // Keeps BuildFrom from putting the default folder in place of this one, even when `path` is
  // empty.
  s.cacheFolderSet = true;
}

std::string Navigation::cacheFolder() {
  nav::NavState& s = nav::State();
  // Before the first build the default is only reported, not stored, so SetCacheFolder still
  // decides.
  return s.cacheFolderSet ? s.cacheFolder : nav::DefaultCacheFolder();
}

Navigation::BuildInfo Navigation::lastBuild() { return nav::State().info; }

int Navigation::agentsInCrowd() {
  nav::NavState* s = nav::ExistingState();
  if (!s) return 0;
  int n = 0;
  for (NavAgent* a : s->agents) n += a->isOnNavMesh();
  return n;
}

// ---- subsystem ----------------------------------------------------------------------------------

bool Navigation::Init(App&) {
  // Creates the state now, so the settings are read at start-up and not in the middle of the first
  // scene load.
  nav::State();
  // Every scene gets its navmesh as soon as it has loaded (from the cache when it was built before).
  m_sceneLoaded = SceneManager::onSceneLoaded.Subscribe([](const Scene&) { Build(); });
  return true;
}

void Navigation::Shutdown() {
  // Unsubscribes first: a scene loaded after DestroyState() would call Build() and create a new
  // state.
  SceneManager::onSceneLoaded.Unsubscribe(m_sceneLoaded);
  nav::DestroyState();
}

void Navigation::PostUpdate() { Update(Time::deltaTime); }

}  // namespace bg
