#pragma once
// Inside the navigation module: triangles in, Detour navmesh tiles out (Recast's whole pipeline,
// tiles built on several threads), and the on-disk cache of built tiles.
#include <DetourNavMesh.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/nav/navigation.h"

namespace bg::nav {

// Detour tile data made with dtAlloc (dtNavMesh::addTile with DT_TILE_FREE_DATA takes it over).
struct NavTile {
  unsigned char* data = nullptr;
  int size = 0;
};

// A built navmesh: the grid of tiles and the data of each non-empty one. Owns the data until
// handed to a dtNavMesh (Release) or destroyed.
struct NavTiles {
  dtNavMeshParams params{};
  std::vector<NavTile> tiles;
  int polygons = 0;
  NavTiles() = default;
  NavTiles(NavTiles&& other) noexcept;
  NavTiles& operator=(NavTiles&& other) noexcept;
  NavTiles(const NavTiles&) = delete;
  NavTiles& operator=(const NavTiles&) = delete;
  ~NavTiles();
  // A navmesh holding the tiles (the data moves into it), or null when Detour refuses them.
  dtNavMesh* CreateMesh();
};

// A hash of everything that shapes the navmesh: the triangles and the build settings.
uint64_t GeometryKey(const NavGeometry& geometry, const NavSettings& settings);

// Runs Recast over every tile. Empty when there is nothing walkable or a stage failed (logged).
std::optional<NavTiles> BuildNavTiles(const NavGeometry& geometry, const NavSettings& settings);

// Cache files: "<key as 16 hex digits>.navmesh" in the folder. Load checks the header and a
// checksum, so a torn or foreign file is ignored (and replaced by the next build).
std::optional<NavTiles> LoadCached(const std::string& folder, uint64_t key);
bool StoreCached(const std::string& folder, uint64_t key, const NavTiles& tiles);

}  // namespace bg::nav
