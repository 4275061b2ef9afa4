/*
 * Converts triangles and settings into Detour navmesh tiles with Recast, and stores or reloads
 * such tiles as checksummed files named by a hash of their input. BuildNavTiles plans a tile grid,
 * marks triangles walkable by slope and lets worker threads build the tiles. The buffers travel in
 * a NavTiles, which owns them until CreateMesh hands them to a dtNavMesh. GeometryKey has to cover
 * whatever shapes the tiles, because LoadCached accepts an intact file whose key matches.
 */
#include "platform/nav/navmesh_builder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <atomic>
#include <iterator>

#include "platform/log/log.h"

namespace bg::nav {
namespace {

constexpr char kMagic[8] = {'B', 'G', 'N', 'A', 'V', 'M', 'S', 'H'};
// Goes into both the key and the file header. Raise it when the file layout or the build steps
// change, so that older files are no longer found or accepted.
constexpr uint32_t kFormatVersion = 2;

// Xors each byte in and then multiplies. Passing one result as the `h` of the next call chains
// several buffers into one hash. Changing either constant changes the file names, so existing
// cache files would no longer be found.
uint64_t Fnv(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

// Hashes raw bytes, so T must have no padding, whose contents are unspecified; float, int and
// uint32_t qualify.
template <class T>
uint64_t FnvValue(const T& v, uint64_t h) {
  return Fnv(&v, sizeof(T), h);
}

std::string CacheFile(const std::string& folder, uint64_t key) {
  // Sixteen hex digits, eight characters of suffix and the terminator need 25 bytes. Key 255 gives
  // 00000000000000ff.navmesh.
  char name[32];
  std::snprintf(name, sizeof(name), "%016llx.navmesh", static_cast<unsigned long long>(key));
  return (std::filesystem::path(folder) / name).string();
}

// Owns the intermediate results of one tile, so BuildTile can return at any stage. Stages not
// reached are null, which Recast's free functions accept.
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

// Recast's messages, kept per worker thread and written to our log once the threads are done.
class CollectContext : public rcContext {
 public:
  CollectContext() : rcContext(true) {}
  // Only for use after the workers have joined: m_lines has no lock.
  void Flush() {
    for (auto& [category, msg] : m_lines) {
      if (category == RC_LOG_ERROR)
        log::Error("navmesh: %s", msg.c_str());
      else
        log::Warn("navmesh: %s", msg.c_str());
    }
    m_lines.clear();
  }

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    // Copies the text, because Recast formats it into a buffer that is gone after the call.
    // Progress messages are dropped.
    if (category == RC_LOG_ERROR || category == RC_LOG_WARNING) m_lines.emplace_back(category, std::string(msg, len));
  }

 private:
  std::vector<std::pair<rcLogCategory, std::string>> m_lines;
};

}  // namespace

uint64_t GeometryKey(const NavGeometry& g, const NavSettings& s) {
  uint64_t h = Fnv(g.vertices.data(), g.vertices.size() * sizeof(float));
  h = Fnv(g.triangles.data(), g.triangles.size() * sizeof(int), h);
  // Holds the settings that BuildNavTiles reads; a new one used there must be added, or tiles
  // built with its old value would be loaded. sourceLayers is left out because its effect already
  // shows in the triangles.
  for (float f : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight,
                  s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError})
    h = FnvValue(f, h);
  for (int i : {s.regionMinSize, s.regionMergeSize, s.vertsPerPoly, s.tileSize}) h = FnvValue(i, h);
  return FnvValue(kFormatVersion, h);
}

NavTiles::NavTiles(NavTiles&& o) noexcept : params(o.params), tiles(std::move(o.tiles)), polygons(o.polygons) {
  // Both destructors run, so the source must not keep pointers to buffers that now belong here.
  o.tiles.clear();
}

NavTiles& NavTiles::operator=(NavTiles&& o) noexcept {
  // Self-assignment would otherwise free the very tiles it is meant to keep.
  if (this != &o) {
    for (NavTile& t : tiles) dtFree(t.data);
    params = o.params;
    tiles = std::move(o.tiles);
    polygons = o.polygons;
    o.tiles.clear();
  }
  return *this;
}

NavTiles::~NavTiles() {
  for (NavTile& t : tiles) dtFree(t.data);
}

// Hands the tile buffers to a new mesh. `tiles` ends up empty on success and when a tile is
// refused; if init fails they stay here for the destructor.
dtNavMesh* NavTiles::CreateMesh() {
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh || dtStatusFailed(mesh->init(&params))) {
    dtFreeNavMesh(mesh);
    return nullptr;
  }
  for (NavTile& t : tiles) {
    // DT_TILE_FREE_DATA makes the mesh release each accepted buffer with dtFree, so the data must
    // come from dtAlloc.
    if (dtStatusFailed(mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFreeNavMesh(mesh);  // frees the tiles it already took
      // The refused tile and those after it still belong here. If tile 2 of 5 fails, 0 and 1 went
      // with the mesh, and 2, 3 and 4 are freed now.
      for (NavTile& rest : tiles)
        if (&rest >= &t) dtFree(rest.data);
      tiles.clear();
      return nullptr;
    }
    t.data = nullptr;  // the mesh owns it now
  }
  tiles.clear();
  return mesh;
}

namespace {

struct TileJob {
  int tx, ty;
};

// One tile: the geometry around it (with a border so edges line up with the neighbours) through
// Recast into Detour tile data. Empty data for a tile with nothing walkable.
bool BuildTile(const NavGeometry& g, const std::vector<unsigned char>& areas, const rcConfig& base, int tx, int ty,
               const NavSettings& s, rcContext& ctx, NavTile& out, int& polygons) {
  rcConfig cfg = base;
  // ty counts along z, since y is height. With 256 cells of 0.2 a tile is 51.2 wide, so tx = 2
  // starts 102.4 past the grid's minimum. The y range stays that of the whole geometry.
  const float tileWorld = cfg.tileSize * cfg.cs;
  cfg.bmin[0] = base.bmin[0] + tx * tileWorld;
  cfg.bmin[2] = base.bmin[2] + ty * tileWorld;
  cfg.bmax[0] = cfg.bmin[0] + tileWorld;
  cfg.bmax[2] = cfg.bmin[2] + tileWorld;
  // At the default settings the border is 5 cells, so each side grows by 1.0 and the grid measures
  // 266 cells across.
  cfg.bmin[0] -= cfg.borderSize * cfg.cs;
  cfg.bmin[2] -= cfg.borderSize * cfg.cs;
  cfg.bmax[0] += cfg.borderSize * cfg.cs;
  cfg.bmax[2] += cfg.borderSize * cfg.cs;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;

  // The triangles whose boxes touch this tile.
  std::vector<int> tris;
  std::vector<unsigned char> triAreas;
  const int ntris = static_cast<int>(g.triangles.size() / 3);
  for (int i = 0; i < ntris; ++i) {
    // Index 0 is x and index 1 is z.
    float mn[2] = {1e30f, 1e30f}, mx[2] = {-1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
      const float* v = &g.vertices[g.triangles[i * 3 + k] * 3];
      mn[0] = std::min(mn[0], v[0]);
      mn[1] = std::min(mn[1], v[2]);
      mx[0] = std::max(mx[0], v[0]);
      mx[1] = std::max(mx[1], v[2]);
    }
    // Touching counts, so a triangle on a shared edge goes to both tiles. A box may overlap where
    // its triangle does not; rasterizing clips that.
    if (mx[0] < cfg.bmin[0] || mn[0] > cfg.bmax[0] || mx[1] < cfg.bmin[2] || mn[1] > cfg.bmax[2]) continue;
    tris.insert(tris.end(), {g.triangles[i * 3], g.triangles[i * 3 + 1], g.triangles[i * 3 + 2]});
    // Keeps one area per triangle, in step with `tris`. Steep triangles are kept too, because
    // walls must still block the space they fill.
    triAreas.push_back(areas[i]);
  }
  // An empty tile is a success; returning false would stop the whole build.
  if (tris.empty()) return true;

  RecastParts p;
  const int nverts = static_cast<int>(g.vertices.size() / 3);
  p.hf = rcAllocHeightfield();
  if (!p.hf || !rcCreateHeightfield(&ctx, *p.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return false;
  if (!rcRasterizeTriangles(&ctx, g.vertices.data(), nverts, tris.data(), triAreas.data(),
                            static_cast<int>(triAreas.size()), *p.hf, cfg.walkableClimb))
    return false;
  // This filter can make spans walkable, while the next two only take walkability away, so it has
  // to run first.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *p.hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *p.hf);
  p.chf = rcAllocCompactHeightfield();
  if (!p.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf, *p.chf)) return false;
  // The compact form replaces it, so its memory is released early. The null keeps RecastParts from
  // freeing it again.
  rcFreeHeightField(p.hf);
  p.hf = nullptr;
  // Pulls the walkable area back by the agent's radius, so an agent whose centre is on the navmesh
  // keeps its body clear of walls.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *p.chf)) return false;
  // rcBuildRegions grows its regions from this distance field and needs it first.
  if (!rcBuildDistanceField(&ctx, *p.chf)) return false;
  // Passing the border size keeps margin cells out of the regions, so polygons end at the tile's
  // real edge.
  if (!rcBuildRegions(&ctx, *p.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return false;
  p.cset = rcAllocContourSet();
  if (!p.cset || !rcBuildContours(&ctx, *p.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *p.cset)) return false;
  if (p.cset->nconts == 0) return true;
  p.pmesh = rcAllocPolyMesh();
  if (!p.pmesh || !rcBuildPolyMesh(&ctx, *p.cset, cfg.maxVertsPerPoly, *p.pmesh)) return false;
  p.dmesh = rcAllocPolyMeshDetail();
  if (!p.dmesh || !rcBuildPolyMeshDetail(&ctx, *p.pmesh, *p.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *p.dmesh))
    return false;
  if (p.pmesh->npolys == 0) return true;
  // Vertex indices are 16 bits wide and 0xffff means "none", so it cannot number a vertex.
  if (p.pmesh->nverts >= 0xffff) {
    ctx.log(RC_LOG_ERROR, "tile %d,%d has %d vertices; lower tileSize", tx, ty, p.pmesh->nverts);
    return false;
  }
  // Path queries test these flags: a polygon with 0 is shut out by the filter in NavState.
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
  // These three are in world units, whereas cfg holds the same sizes in cells.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  params.tileX = tx;
  params.tileY = ty;
  params.tileLayer = 0;
  // Taken from the polygon mesh because its bounds no longer include the border, unlike those in
  // cfg.
  rcVcopy(params.bmin, p.pmesh->bmin);
  rcVcopy(params.bmax, p.pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
    ctx.log(RC_LOG_ERROR, "Detour could not pack tile %d,%d", tx, ty);
    return false;
  }
  polygons = p.pmesh->npolys;
  return true;
}

}  // namespace

// Cells along one side of the navmesh grid at most: 13 km at the usual 0.2 m cells.
constexpr int kMaxGridCells = 1 << 16;

std::optional<NavTiles> BuildNavTiles(const NavGeometry& g, const NavSettings& s) {
  const int nverts = static_cast<int>(g.vertices.size() / 3);
  const int ntris = static_cast<int>(g.triangles.size() / 3);
  if (nverts == 0 || ntris == 0) return std::nullopt;

  rcConfig cfg{};
  // Settings changed directly may hold a zero cell size, and the divisions below need a positive
  // one.
  cfg.cs = std::max(s.cellSize, 0.01f);
  cfg.ch = std::max(s.cellHeight, 0.01f);
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Height and radius round up and climb rounds down, so the grid errs on the strict side. With
  // cells 0.1 high, a height of 1.75 takes 18 cells and a climb of 0.45 only 4.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The setting is the side of a square and Recast wants its area: 8 becomes 64 cells.
  cfg.minRegionArea = s.regionMinSize * s.regionMinSize;
  cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
  cfg.maxVertsPerPoly = std::clamp(s.vertsPerPoly, 3, DT_VERTS_PER_POLYGON);
  // Zero turns detail sampling off in Recast. Otherwise the setting counts cells: 6 at a cell size
  // of 0.2 is a distance of 1.2.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  cfg.tileSize = std::clamp(s.tileSize, 16, 1024);
  // Three cells more than the radius, so erosion from the outer rim of the border does not reach
  // into the tile.
  cfg.borderSize = cfg.walkableRadius + 3;
  rcCalcBounds(g.vertices.data(), nverts, cfg.bmin, cfg.bmax);
  // One stray vertex far away (a position typed wrong) must not make a grid whose size overflows.
  for (int axis : {0, 2}) {
    // Computed in double and tested before rcCalcGridSize turns it into an int. Infinite or NaN
    // extents are refused as well; y is not tested because the grid spreads only over x and z.
    const double cells = (static_cast<double>(cfg.bmax[axis]) - cfg.bmin[axis]) / cfg.cs;
    if (!std::isfinite(cells) || !std::isfinite(cfg.bmin[axis]) || cells > kMaxGridCells) {
      log::Error("navmesh: the walkable geometry spans %g m to %g m along %c, more than %d cells of %g m; "
                 "is a position out of place?",
                 static_cast<double>(cfg.bmin[axis]), static_cast<double>(cfg.bmax[axis]), axis == 0 ? 'x' : 'z',
                 kMaxGridCells, static_cast<double>(cfg.cs));
      return std::nullopt;
    }
  }
  int gw = 0, gh = 0;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gw, &gh);
  // Rounds up: 600 cells in tiles of 256 give (600 + 255) / 256 = 3. A flat extent still gets one
  // tile.
  const int tw = std::max(1, (gw + cfg.tileSize - 1) / cfg.tileSize);
  const int th = std::max(1, (gh + cfg.tileSize - 1) / cfg.tileSize);
  // Polygon references pack the tile and polygon index into 22 bits.
  const int64_t tileCount = static_cast<int64_t>(tw) * th;
  if (tileCount > (1 << 14)) {
    log::Error("navmesh: %d x %d tiles is too many; raise tileSize or cellSize", tw, th);
    return std::nullopt;
  }
  // Bits needed to number the tiles: 6 tiles round up to 8, which takes 3 bits and leaves 19, or
  // 524288 polygons per tile.
  const int tileBits = std::min(static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned>(tileCount)))), 14);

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
    // The quotient is the cosine of the slope. With a limit of 45 degrees (about 0.707), a 30
    // degree ramp at 0.866 passes and a wall at 0 fails. Degenerate triangles are skipped before
    // the division and stay unwalkable.
    if (len > 1e-12f && std::abs(n[1]) / len > walkableCos) areas[i] = RC_WALKABLE_AREA;
  }

  // Tiles are independent: build them on a few threads, each with its own Recast context.
  std::vector<TileJob> jobs;
  for (int ty = 0; ty < th; ++ty)
    for (int tx = 0; tx < tw; ++tx) jobs.push_back({tx, ty});
  // Sized before the threads start, so each worker writes only to its own job's slot and needs no
  // lock.
  std::vector<NavTile> built(jobs.size());
  std::vector<int> polys(jobs.size(), 0);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::vector<std::unique_ptr<CollectContext>> contexts;
  // hardware_concurrency() may return 0 when the number is unknown, hence the lower bound.
  const int threads = static_cast<int>(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4));
  const int workers = std::min<int>(threads, static_cast<int>(jobs.size()));
  for (int i = 0; i < workers; ++i) contexts.push_back(std::make_unique<CollectContext>());
  auto work = [&](CollectContext* ctx) {
    // The atomic increment gives each job to one worker. After a failure, the others finish their
    // current tile and take no more.
    for (size_t j = next++; j < jobs.size() && !failed; j = next++)
      if (!BuildTile(g, areas, cfg, jobs[j].tx, jobs[j].ty, s, *ctx, built[j], polys[j])) failed = true;
  };
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread is worker 0; a single tile starts no thread.
  for (int i = 1; i < workers; ++i) pool.emplace_back(work, contexts[i].get());
  work(contexts[0].get());
  for (std::thread& t : pool) t.join();
  for (auto& ctx : contexts) ctx->Flush();

  NavTiles out;
  // Runs even after a failure, because `built` does not free its buffers and `out` does. Job order
  // keeps the result independent of which thread finished first.
  for (size_t j = 0; j < built.size(); ++j)
    if (built[j].data) {
      out.tiles.push_back(built[j]);
      out.polygons += polys[j];
    }
  if (failed || out.tiles.empty()) return std::nullopt;  // out frees what was built
  // Must be the same corner BuildTile counted tiles from, or Detour would look for polygons in the
  // wrong tile.
  rcVcopy(out.params.orig, cfg.bmin);
  out.params.tileWidth = cfg.tileSize * cfg.cs;
  out.params.tileHeight = cfg.tileSize * cfg.cs;
  out.params.maxTiles = 1 << tileBits;
  out.params.maxPolys = 1 << (22 - tileBits);
  return out;
}

std::optional<NavTiles> LoadCached(const std::string& folder, uint64_t key) {
  if (folder.empty()) return std::nullopt;
  std::ifstream in(CacheFile(folder, key), std::ios::binary);
  // A missing file is the normal first run, so it gets no warning.
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto bad = [key](const char* why) {
    log::Warn("navmesh: ignoring the cache file for %016llx: %s", static_cast<unsigned long long>(key), why);
    return std::nullopt;
  };
  size_t at = 0;
  // Advances only when all n bytes are there, so a short file shows up as a failed read and not as
  // an overrun.
  auto read = [&](void* dst, size_t n) {
    if (at + n > bytes.size()) return false;
    std::memcpy(dst, bytes.data() + at, n);
    at += n;
    return true;
  };
  char magic[8];
  uint32_t version = 0, count = 0;
  uint64_t storedKey = 0, checksum = 0;
  NavTiles out;
  // Reads the header in the order StoreCached writes it and stops at the first mismatch. Its 28
  // bytes are magic 8, version 4, key 8 and checksum 8.
  if (!read(magic, 8) || std::memcmp(magic, kMagic, 8) != 0 || !read(&version, 4) || version != kFormatVersion ||
      !read(&storedKey, 8) || storedKey != key || !read(&checksum, 8))
    return bad("not a navmesh of this build");
  if (Fnv(bytes.data() + at, bytes.size() - at) != checksum) return bad("damaged");
  if (!read(&out.params, sizeof(out.params)) || !read(&out.polygons, 4) || !read(&count, 4) || count > 65536)
    return bad("truncated");
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    // Tested before allocating, so a size larger than the rest of the file cannot ask for memory.
    if (!read(&size, 4) || size == 0 || at + size > bytes.size()) return bad("truncated");
    NavTile t;
    t.data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    if (!t.data) return std::nullopt;
    t.size = static_cast<int>(size);
    read(t.data, size);
    // `out` owns the buffer from here on, so a later failing return frees it.
    out.tiles.push_back(t);
  }
  return out;
}

bool StoreCached(const std::string& folder, uint64_t key, const NavTiles& tiles) {
  if (folder.empty() || tiles.tiles.empty()) return false;
  std::string body;
  auto put = [&body](const void* p, size_t n) { body.append(static_cast<const char*>(p), n); };
  // Writes raw struct bytes, so a file only suits programs with the same struct layout and byte
  // order.
  put(&tiles.params, sizeof(tiles.params));
  put(&tiles.polygons, 4);
  const uint32_t count = static_cast<uint32_t>(tiles.tiles.size());
  put(&count, 4);
  for (const NavTile& t : tiles.tiles) {
    const uint32_t size = static_cast<uint32_t>(t.size);
    put(&size, 4);
    put(t.data, t.size);
  }
  const uint64_t checksum = Fnv(body.data(), body.size());

  std::error_code ec;
  // The error is not checked here; a folder that could not be created shows up when the stream
  // fails below.
  std::filesystem::create_directories(folder, ec);
  const std::string final = CacheFile(folder, key);
  // The process id keeps two programs storing the same key out of each other's temporary file.
  // Staying in the same folder lets the rename replace the file in one step.
  const std::string temp = final + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(kMagic, 8);
    out.write(reinterpret_cast<const char*>(&kFormatVersion), sizeof(kFormatVersion));
    out.write(reinterpret_cast<const char*>(&key), sizeof(key));
    out.write(reinterpret_cast<const char*>(&checksum), sizeof(checksum));
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    // Buffered bytes may fail only when they are written out, so the flush has to precede the
    // test.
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
