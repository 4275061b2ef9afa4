#include "platform/nav/navmesh_builder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/log/log.h"

namespace bg::nav {
namespace {

constexpr char kMagic[8] = {'B', 'G', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint32_t kFormatVersion = 1;

uint64_t Fnv(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

template <class T>
uint64_t FnvValue(const T& v, uint64_t h) {
  return Fnv(&v, sizeof(T), h);
}

std::string CacheFile(const std::string& folder, uint64_t key) {
  char name[32];
  std::snprintf(name, sizeof(name), "%016llx.navmesh", static_cast<unsigned long long>(key));
  return (std::filesystem::path(folder) / name).string();
}

struct RecastParts {
  rcHeightfield* hf = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  ~RecastParts() {
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

// Recast's messages go to our log.
class LogContext : public rcContext {
 public:
  LogContext() : rcContext(true) {}

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int) override {
    if (category == RC_LOG_ERROR)
      log::Error("navmesh: %s", msg);
    else if (category == RC_LOG_WARNING)
      log::Warn("navmesh: %s", msg);
  }
};

}  // namespace

uint64_t GeometryKey(const NavGeometry& g, const NavSettings& s) {
  uint64_t h = Fnv(g.vertices.data(), g.vertices.size() * sizeof(float));
  h = Fnv(g.triangles.data(), g.triangles.size() * sizeof(int), h);
  for (float f : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight,
                  s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError})
    h = FnvValue(f, h);
  for (int i : {s.regionMinSize, s.regionMergeSize, s.vertsPerPoly}) h = FnvValue(i, h);
  return FnvValue(kFormatVersion, h);
}

std::optional<NavData> BuildNavData(const NavGeometry& g, const NavSettings& s) {
  const int nverts = static_cast<int>(g.vertices.size() / 3);
  const int ntris = static_cast<int>(g.triangles.size() / 3);
  if (nverts == 0 || ntris == 0) return std::nullopt;
  LogContext ctx;

  rcConfig cfg{};
  cfg.cs = std::max(s.cellSize, 0.01f);
  cfg.ch = std::max(s.cellHeight, 0.01f);
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  cfg.minRegionArea = s.regionMinSize * s.regionMinSize;
  cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
  cfg.maxVertsPerPoly = std::clamp(s.vertsPerPoly, 3, DT_VERTS_PER_POLYGON);
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  rcCalcBounds(g.vertices.data(), nverts, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  // Walkable by slope whichever way a triangle is wound: meshes come from several builders.
  const float walkableCos = std::cos(s.agentMaxSlope / 180.0f * static_cast<float>(M_PI));
  std::vector<unsigned char> areas(ntris, RC_NULL_AREA);
  for (int i = 0; i < ntris; ++i) {
    const float* a = &g.vertices[g.triangles[i * 3] * 3];
    const float* b = &g.vertices[g.triangles[i * 3 + 1] * 3];
    const float* c = &g.vertices[g.triangles[i * 3 + 2] * 3];
    const float e0[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float e1[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float n[3] = {e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2], e0[0] * e1[1] - e0[1] * e1[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 1e-12f && std::abs(n[1]) / len > walkableCos) areas[i] = RC_WALKABLE_AREA;
  }

  RecastParts p;
  p.hf = rcAllocHeightfield();
  if (!p.hf || !rcCreateHeightfield(&ctx, *p.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    log::Error("navmesh: cannot make a %d x %d heightfield", cfg.width, cfg.height);
    return std::nullopt;
  }
  if (!rcRasterizeTriangles(&ctx, g.vertices.data(), nverts, g.triangles.data(), areas.data(), ntris, *p.hf,
                            cfg.walkableClimb))
    return std::nullopt;
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *p.hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *p.hf);

  p.chf = rcAllocCompactHeightfield();
  if (!p.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf, *p.chf))
    return std::nullopt;
  rcFreeHeightField(p.hf);
  p.hf = nullptr;
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *p.chf)) return std::nullopt;
  if (!rcBuildDistanceField(&ctx, *p.chf)) return std::nullopt;
  if (!rcBuildRegions(&ctx, *p.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return std::nullopt;

  p.cset = rcAllocContourSet();
  if (!p.cset || !rcBuildContours(&ctx, *p.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *p.cset))
    return std::nullopt;
  p.pmesh = rcAllocPolyMesh();
  if (!p.pmesh || !rcBuildPolyMesh(&ctx, *p.cset, cfg.maxVertsPerPoly, *p.pmesh)) return std::nullopt;
  p.dmesh = rcAllocPolyMeshDetail();
  if (!p.dmesh ||
      !rcBuildPolyMeshDetail(&ctx, *p.pmesh, *p.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *p.dmesh))
    return std::nullopt;
  if (p.pmesh->npolys == 0) return std::nullopt;
  if (p.pmesh->nverts >= 0xffff) {
    log::Error("navmesh: %d vertices is more than one tile holds; raise cellSize", p.pmesh->nverts);
    return std::nullopt;
  }

  for (int i = 0; i < p.pmesh->npolys; ++i) p.pmesh->flags[i] = p.pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

  dtNavMeshCreateParams params{};
  params.verts = p.pmesh->verts;
  params.vertCount = p.pmesh->nverts;
  params.polys = p.pmesh->polys;
  params.polyAreas = p.pmesh->areas;
  params.polyFlags = p.pmesh->flags;
  params.polyCount = p.pmesh->npolys;
  params.nvp = p.pmesh->nvp;
  params.detailMeshes = p.dmesh->meshes;
  params.detailVerts = p.dmesh->verts;
  params.detailVertsCount = p.dmesh->nverts;
  params.detailTris = p.dmesh->tris;
  params.detailTriCount = p.dmesh->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, p.pmesh->bmin);
  rcVcopy(params.bmax, p.pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;

  NavData out;
  if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
    log::Error("navmesh: Detour could not pack %d polygons", p.pmesh->npolys);
    return std::nullopt;
  }
  out.polygons = p.pmesh->npolys;
  return out;
}

std::optional<NavData> LoadCached(const std::string& folder, uint64_t key) {
  if (folder.empty()) return std::nullopt;
  std::ifstream in(CacheFile(folder, key), std::ios::binary);
  if (!in) return std::nullopt;
  char magic[8];
  uint32_t version = 0, size = 0;
  uint64_t storedKey = 0, checksum = 0;
  in.read(magic, 8);
  in.read(reinterpret_cast<char*>(&version), sizeof(version));
  in.read(reinterpret_cast<char*>(&storedKey), sizeof(storedKey));
  in.read(reinterpret_cast<char*>(&size), sizeof(size));
  in.read(reinterpret_cast<char*>(&checksum), sizeof(checksum));
  if (!in || std::memcmp(magic, kMagic, 8) != 0 || version != kFormatVersion || storedKey != key || size == 0 ||
      size > (256u << 20)) {
    log::Warn("navmesh: ignoring the unreadable cache file for %016llx", static_cast<unsigned long long>(key));
    return std::nullopt;
  }
  NavData out;
  out.data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
  if (!out.data) return std::nullopt;
  out.size = static_cast<int>(size);
  in.read(reinterpret_cast<char*>(out.data), size);
  if (!in || Fnv(out.data, size) != checksum) {
    log::Warn("navmesh: ignoring the damaged cache file for %016llx", static_cast<unsigned long long>(key));
    dtFree(out.data);
    return std::nullopt;
  }
  return out;
}

bool StoreCached(const std::string& folder, uint64_t key, const NavData& data) {
  if (folder.empty() || !data.data || data.size <= 0) return false;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string final = CacheFile(folder, key);
  const std::string temp = final + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    const uint32_t size = static_cast<uint32_t>(data.size);
    const uint64_t checksum = Fnv(data.data, data.size);
    out.write(kMagic, 8);
    out.write(reinterpret_cast<const char*>(&kFormatVersion), sizeof(kFormatVersion));
    out.write(reinterpret_cast<const char*>(&key), sizeof(key));
    out.write(reinterpret_cast<const char*>(&size), sizeof(size));
    out.write(reinterpret_cast<const char*>(&checksum), sizeof(checksum));
    out.write(reinterpret_cast<const char*>(data.data), data.size);
    out.flush();
    if (!out) {
      log::Warn("navmesh: cannot write the cache in %s", folder.c_str());
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  // Readers see the old file or the whole new one, never half of it.
  std::filesystem::rename(temp, final, ec);
  if (ec) {
    log::Warn("navmesh: cannot store the cache in %s: %s", folder.c_str(), ec.message().c_str());
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace bg::nav
