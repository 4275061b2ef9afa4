#pragma once
// Inside the navigation module: triangles in, Detour navmesh data out (Recast's whole pipeline),
// and the on-disk cache of built data.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/nav/navigation.h"

namespace bg::nav {

// Detour tile data made with dtAlloc (dtNavMesh::init with DT_TILE_FREE_DATA takes it over).
struct NavData {
  unsigned char* data = nullptr;
  int size = 0;
  int polygons = 0;
};

// A hash of everything that shapes the navmesh: the triangles and the build settings.
uint64_t GeometryKey(const NavGeometry& geometry, const NavSettings& settings);

// Runs Recast. Empty when there is nothing walkable or a stage failed (logged).
std::optional<NavData> BuildNavData(const NavGeometry& geometry, const NavSettings& settings);

// Cache files: "<key as 16 hex digits>.navmesh" in the folder. Load checks the header and a
// checksum, so a torn or foreign file is ignored (and replaced by the next build).
std::optional<NavData> LoadCached(const std::string& folder, uint64_t key);
bool StoreCached(const std::string& folder, uint64_t key, const NavData& data);

}  // namespace bg::nav
