#pragma once
// Inside the navigation module: the navmesh, its query, the crowd and the agents in it.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/content/content.h"
#include "platform/nav/navigation.h"

namespace bg {

class NavAgent;

namespace nav {

struct NavState {
  NavSettings settings;
  ContentStamp settingsStamp;  // the root the settings were read from
  std::string cacheFolder;
  bool cacheFolderSet = false;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  std::vector<NavAgent*> agents;
  bool buildAttempted = false;
  Navigation::BuildInfo info;

  NavState();
  ~NavState();
  void FreeMesh();
};

NavState& State();
std::string DefaultCacheFolder();
NavState* ExistingState();
void DestroyState();

// The navmesh point nearest `p` within the half extents; false when there is none.
bool Nearest(const glm::vec3& p, const glm::vec3& halfExtents, dtPolyRef& ref, glm::vec3& out);

// Crowd membership of one agent (the agent calls these; so does a rebuild).
void AddToCrowd(NavAgent* agent);
void RemoveFromCrowd(NavAgent* agent);
void RequestTarget(NavAgent* agent);
// Distance along the agent's corridor to its end (corners it knows, then straight on).
float Remaining(const dtCrowdAgent* agent);

}  // namespace nav
}  // namespace bg
