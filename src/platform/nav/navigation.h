#pragma once
// The navigation subsystem: a navmesh built with Recast from the scene's walkable static geometry,
// path queries on it, and one DetourCrowd that walks every enabled NavAgent each frame.
// Works without an App: tests build objects, call Navigation::Build() and Navigation::Update(dt).
//
// Sources: enabled, non-trigger BoxColliders and MeshColliders that no Rigidbody carries and whose
// layer is in the settings' "sourceLayers"; a NavMeshSource on the object forces them in or out.
// A build that takes longer than "cacheMinBuildMilliseconds" is cached in the data folder, keyed by
// a hash of its input geometry and settings, and loaded from there next time.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/app/subsystem.h"
#include "platform/time/event.h"

namespace bg {

struct NavSettings {
  float agentRadius = 0.35f;
  float agentHeight = 1.8f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.0f;
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  int regionMinSize = 8;
  int regionMergeSize = 20;
  float edgeMaxLength = 12.0f;
  float edgeMaxError = 1.3f;
  int vertsPerPoly = 6;
  float detailSampleDistance = 6.0f;
  float detailSampleMaxError = 1.0f;
  int tileSize = 256;  // cells per navmesh tile side; tiles build in parallel
  uint32_t sourceLayers = 0xFFFFFFFFu;
  int maxAgents = 1024;
  float maxAgentRadius = 1.0f;
  double cacheMinBuildMilliseconds = 100.0;
  float sampleExtent = 4.0f;  // how far SetDestination looks for the navmesh around a point
};

// Triangles in world space, as the builder takes them.
struct NavGeometry {
  std::vector<float> vertices;  // x, y, z per vertex
  std::vector<int> triangles;   // three vertex indices per triangle
  void AddBox(const glm::mat4& localToWorld, const glm::vec3& centre, const glm::vec3& size);
  void AddMesh(const glm::mat4& localToWorld, const std::vector<glm::vec3>& positions,
               const std::vector<uint32_t>& indices);
  bool empty() const { return triangles.empty(); }
};

class Navigation : public Subsystem {
 public:
  const char* name() const override { return "Navigation"; }
  bool Init(App& app) override;
  void Shutdown() override;
  void PostUpdate() override;

  // Builds the navmesh from the scene now (or loads it from the cache). False when there is
  // nothing walkable or Recast failed; agents then wait for the next build.
  static bool Build();
  // Builds from given triangles (tools, benchmarks).
  static bool BuildFrom(const NavGeometry& geometry);
  // The triangles Build() would use.
  static NavGeometry CollectSceneGeometry();
  static bool isBuilt();
  // Drops the navmesh and the crowd (agents keep their settings and rejoin after the next build).
  static void Clear();

  // Moves every agent by dt; builds the navmesh first when agents wait for one.
  static void Update(float dt);

  // A path between two points; true only when it reaches `to` (corners then end there). A partial
  // path still fills the corners up to the closest reachable point.
  static bool CalculatePath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners);
  // The nearest navmesh point within maxDistance of `point`.
  static bool SamplePosition(const glm::vec3& point, float maxDistance, glm::vec3& out);

  // Build settings: content/physics/navigation.json over the built-in values, read on first use
  // and again after the content root changes.
  static NavSettings& settings();
  static bool LoadSettings(const std::string& path);

  // Where built navmeshes are cached; an empty path turns the cache off.
  static void SetCacheFolder(const std::string& path);
  static std::string cacheFolder();

  // What the last build did (tests, benchmarks, the log).
  struct BuildInfo {
    bool fromCache = false;
    bool wroteCache = false;
    double milliseconds = 0;
    uint64_t key = 0;
    int polygons = 0;
  };
  static BuildInfo lastBuild();
  static int agentsInCrowd();

 private:
  EventToken m_sceneLoaded;
};

}  // namespace bg
